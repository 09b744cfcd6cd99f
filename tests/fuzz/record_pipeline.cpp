// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: a whole source file in, the converted output out, through the in-memory
// file system. Beyond not crashing, each input must end in a refusal or a complete output (no
// input makes the run fail), and a complete output must keep what the conversion promises:
//   - nothing but the output is left beside the source (no temporary file), and nothing at
//     all after a refusal;
//   - the header comes out line by line (a line break inside a declared value as its own bytes),
//     then the converter's line and "<eoh>"; a log that starts with a field and ends a record
//     before any "<eoh>" has none, and its records start at that field;
//   - every record the source ends with "<eor>", and a cut-off last record, is written once;
//   - a record that no step touches keeps every byte but spaces and line ends;
//   - the work is linear: the source is opened once and each of its bytes read at most once
//     (no progress is shown, so nothing counts lines ahead), and the output grows at most
//     linearly with the source;
//   - how the reads are cut does not change a byte of the output.
//
// Input: byte 0 chooses the operator switches, byte 1 the size of the pieces reads hand out,
// the rest is the source file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/error.h"
#include "engine/record.h"
#include "engine/run.h"
#include "qsomend/version.h"
#include "tests/support/ctrl_z.h"
#include "tests/support/memory_file_system.h"

namespace {

using qsomend::testing::MemoryFileSystem;
using qsomend::testing::UpToClosingCtrlZ;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::size_t FindNoCase(std::string_view text, std::string_view lower, std::size_t from = 0) {
  if (text.size() < lower.size()) return std::string_view::npos;
  for (std::size_t i = from; i + lower.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < lower.size() && Lower(text[i + k]) == lower[k]) ++k;
    if (k == lower.size()) return i;
  }
  return std::string_view::npos;
}

struct Expectation {
  bool refused = false;
  bool utf16 = false;  // refused for its byte-order mark
  std::string header;  // the output's bytes up to and including its "<eoh>\r\n"
  std::string body;    // the source's record area as the conversion keeps it
  std::uint64_t records = 0;
  bool untouched = false;  // no step can change a record
};

// Whole header lines as the output has them: a line break inside a declared value keeps its
// bytes, any other becomes CR LF. A tag that a line end cuts, or that runs past 4096 bytes,
// is no tag.
std::string HeaderLines(std::string_view raw) {
  std::string out;
  std::uint64_t owed = 0;
  std::size_t i = 0;
  while (i < raw.size()) {
    const char c = raw[i];
    if (c == '\r' || c == '\n') {
      const std::size_t n = c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
      if (owed > 0) {
        out.append(raw.substr(i, n));
        owed -= std::min<std::uint64_t>(owed, n);
      } else {
        out += "\r\n";
      }
      i += n;
    } else if (owed > 0) {
      out += c;
      --owed;
      ++i;
    } else {
      qsomend::FieldTag tag;
      const std::size_t lineEnd = std::min(raw.find_first_of("\r\n", i), raw.size());
      if (c == '<' &&
          qsomend::ParseFieldTag(raw.substr(i, std::min<std::size_t>(lineEnd - i, 4096)), 0, tag) ==
              qsomend::TagParse::kTag) {
        out.append(raw.substr(i, tag.length));
        i += tag.length;
        owed = tag.valueLength;
      } else {
        out += c;
        ++i;
      }
    }
  }
  return out;
}

// Where the records of a log without a header start: its first byte other than a byte-order
// mark, blanks and line ends, when that is "<" and a record ends before any "<eoh>"; npos for
// a log with a header (or none to convert).
std::size_t RecordsWithoutHeader(std::string_view source) {
  const std::size_t first =
      source.find_first_not_of(" \t\r\n", source.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0);
  if (first == std::string_view::npos || source[first] != '<') return std::string_view::npos;
  const std::size_t eoh = FindNoCase(source, "<eoh>", first);
  const std::size_t eor = FindNoCase(source, "<eor>", first);
  return eoh == std::string_view::npos || (eor != std::string_view::npos && eor < eoh)
             ? first
             : std::string_view::npos;
}

// What the source must give, worked out from its lines alone.
Expectation Expect(std::string_view source, bool operatorField) {
  Expectation e;
  source = UpToClosingCtrlZ(source);
  if (source.starts_with("\xff\xfe") || source.starts_with("\xfe\xff")) {
    e.refused = e.utf16 = true;
    return e;
  }
  std::size_t at = 0;
  bool inHeader = true;
  std::string body;
  std::size_t headerLines = 0;  // where the header's whole lines end, in source
  if (const std::size_t first = RecordsWithoutHeader(source); first != std::string_view::npos) {
    at = first;
    inHeader = false;
  }
  while (at < source.size()) {
    std::size_t end = at;
    while (end < source.size() && source[end] != '\r' && source[end] != '\n') ++end;
    std::string_view line = source.substr(at, end - at);
    std::size_t next = end;
    if (next < source.size())
      next +=
          (source[next] == '\r' && next + 1 < source.size() && source[next + 1] == '\n') ? 2 : 1;
    if (inHeader) {
      const std::size_t eoh = FindNoCase(line, "<eoh>");
      if (eoh == std::string_view::npos) {
        headerLines = next;
      } else {
        inHeader = false;
        e.header = HeaderLines(source.substr(0, headerLines));
        const std::string_view after = line.substr(eoh + 5);
        const std::size_t lt = after.find('<');
        e.header.append(line.substr(0, eoh)).append(after.substr(0, lt)).append("\r\n");
        if (lt != std::string_view::npos) body.append(after.substr(lt)).append("\n");
      }
    } else {
      body.append(line).append("\n");  // the line's end only matters as a place
    }
    at = next;
  }
  if (inHeader) {
    e.refused = true;
    return e;
  }
  e.header += std::string(qsomend::kConverterLine) + "\r\n<eoh>\r\n";
  // A record ends at each "<eor>"; a line cannot hold half of one.
  std::size_t lastEnd = std::string::npos;
  for (std::size_t eor = FindNoCase(body, "<eor>"); eor != std::string::npos;
       eor = FindNoCase(body, "<eor>", eor + 5)) {
    ++e.records;
    lastEnd = eor + 5;
  }
  std::size_t keep = 0;  // text after the last record's line is kept only when it holds a "<"
  if (lastEnd != std::string::npos) {
    keep = body.find('\n', lastEnd);
    keep = keep == std::string::npos ? body.size() : keep;
  }
  if (body.find('<', lastEnd == std::string::npos ? 0 : lastEnd) != std::string::npos) {
    ++e.records;
    keep = body.size();
  }
  e.body = body.substr(0, keep);
  e.untouched = !operatorField && FindNoCase(body, "<comment:") == std::string::npos &&
                FindNoCase(body, "<notes:") == std::string::npos &&
                FindNoCase(body, "<mode:") == std::string::npos;
  return e;
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ' && c != '\r' && c != '\n') out += c;
  }
  return out;
}

struct Run {
  std::string refusal;
  std::string error;
  std::string output;
  bool onlyOutputLeft = false;
  bool onlySourceLeft = false;
  qsomend::RunCounts counts;
  qsomend::testing::FileTraffic traffic;
};

Run Convert(std::string_view source, const qsomend::OperatorSettings& settings, std::size_t chunk) {
  MemoryFileSystem files;
  files.AddFile("/logs/log.adi", std::string(source));
  files.SetReadChunk(chunk);
  qsomend::Conversion conversion;
  qsomend::NoProgress progress;
  Run run;
  try {
    const auto result =
        qsomend::RunConversion(conversion, {"/logs/log.adi", ""}, settings, progress, files);
    run.refusal = result.refusal;
    run.counts = result.counts;
  } catch (const qsomend::Error& error) {
    run.error = error.Message();
  }
  const auto paths = files.FilePaths();
  run.onlySourceLeft = paths == std::vector<std::string>{"/logs/log.adi"};
  run.onlyOutputLeft = paths == std::vector<std::string>{"/logs/log.adi", "/logs/log_new.adi"};
  run.output = files.Contents("/logs/log_new.adi").value_or("");
  run.traffic = files.Traffic();
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  qsomend::OperatorSettings settings;
  settings.UseOperatorField = (data[0] & 1) != 0;
  settings.UseDefaultOperator = (data[0] & 2) != 0;
  settings.Operators = {"QX7OP", "QX9OP"};
  settings.DefaultOperator = "QX7OP";
  const std::size_t chunk = data[1] == 0 ? (1 << 20) : data[1];
  const std::string_view source(reinterpret_cast<const char*>(data) + 2, size - 2);

  const Expectation want = Expect(source, settings.UseOperatorField);
  const Run run = Convert(source, settings, chunk);

  if (!run.refusal.empty()) {
    Check(want.refused, "refused a source with a header end");
    Check(run.refusal == (want.utf16 ? qsomend::kUtf16Message : qsomend::kNoHeaderEndMessage),
          "unexpected refusal");
    Check(run.onlySourceLeft, "a refused run left a file");
    return 0;
  }
  Check(!want.refused, "converted a source without a header end");
  Check(run.traffic.opens == 1 && run.traffic.bytesRead <= source.size(),
        "the source was read more than once");
  // No input stops the run: a length a step cannot use leaves its field as it stands.
  Check(run.error.empty(), "the run failed");
  Check(run.onlyOutputLeft, "a temporary file was left");
  Check(run.output.compare(0, want.header.size(), want.header) == 0, "header changed");
  Check(run.counts.records == want.records, "records lost or added");
  Check(run.counts.unusablePlaces.size() ==
            std::min<std::uint64_t>(qsomend::kListedPlaces, run.counts.unusableLengths),
        "fields left as they stood and their places disagree");
  Check(run.output.size() <= 3 * source.size() + 400 * (run.counts.records + 1) + 100,
        "output grew faster than the source");
  if (want.untouched) {
    Check(WithoutBlanks(std::string_view(run.output).substr(want.header.size())) ==
              WithoutBlanks(want.body),
          "bytes of an untouched record changed");
  }
  // The same source read in other pieces gives the same bytes.
  const Run whole = Convert(source, settings, chunk == (1 << 20) ? 7 : (1 << 20));
  Check(whole.output == run.output && whole.error == run.error,
        "output depends on how reads are cut");
  return 0;
}
