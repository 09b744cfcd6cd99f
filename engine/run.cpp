// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion run: checks, header copy, record loop, atomic replacement of the output.
//
// Records are gathered from the source's bytes as they are read (Record::Gather), so memory
// follows the largest record, never a long line or the file.
#include "engine/run.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "engine/error.h"
#include "engine/header.h"
#include "engine/line_reader.h"
#include "engine/record_writer.h"
#include "engine/source_scan.h"
#include "engine/text.h"
#include "engine/transforms.h"

namespace qsomend {
namespace {

constexpr std::string_view kHeaderEnd = "<eoh>";
constexpr std::int64_t kProgressEvery = 4096;  // lines

// Where the first tag (lower case) ends in before + piece, counted from the start of piece;
// npos when it is not there. before is what precedes piece on its line (only its last bytes
// matter): a tag can be cut apart by the pieces a line comes in.
std::size_t EndOfFirst(std::string_view tag, std::string_view before, std::string_view piece) {
  before = before.substr(before.size() - std::min(before.size(), tag.size() - 1));
  if (before.find('<') == std::string_view::npos) before = {};
  for (std::size_t k = before.size(); k > 0; --k) {
    if (StartsWithNoCase(before, before.size() - k, tag.substr(0, k)) &&
        StartsWithNoCase(piece, 0, tag.substr(k))) {
      return tag.size() - k;
    }
  }
  const std::int64_t at = SearchNoCase(tag, piece);
  return at == 0 ? std::string_view::npos : static_cast<std::size_t>(at - 1) + tag.size();
}

// What a dry run writes to: nowhere.
class NoOutput final : public OutputFile {
 public:
  void Write(std::string_view) override {}
  void Commit() override {}
};

class Run {
 public:
  Run(Conversion& conversion, const OperatorSettings& settings, const RunRequest& request,
      LineReader& reader, OutputBuffer& out, ProgressSink& progress)
      : conversion_(conversion),
        settings_(settings),
        request_(request),
        reader_(reader),
        out_(out),
        progress_(progress) {
    conversion_.NoteChanges = request.changes != nullptr;
    conversion_.Changes.clear();
  }

  // Copies the header lines up to the one that holds "<eoh>"; its text in front of the tag,
  // and after it up to the first "<", ends the header, and the records begin at that "<".
  // A line break inside a declared value keeps its bytes; any other becomes CR LF. A log
  // without a header gets the converter's header alone. False when the input ends before any
  // "<eoh>" in a log that has a header.
  bool CopyHeader() {
    if (!HasHeader(reader_, lines_.line)) {
      conversion_.Counts.noHeader = true;
      out_.AppendLine(kConverterLine);
      out_.AppendLine(kHeaderEnd);
      out_.Release();
      return true;
    }
    HeaderValues values;
    std::string held;  // the end of the current line, held back: "<eoh>" may be cut apart
    std::string_view piece;
    bool atLineStart = true;
    while (reader_.ReadPiece(piece)) {
      if (atLineStart) ++lines_.line;
      if (lines_.line == 1 && firstBytes_.size() < 2) {
        // A UTF-16 log's tags are not ASCII: it is refused before anything is written.
        firstBytes_.append(piece.substr(0, 2 - firstBytes_.size()));
        if (firstBytes_ == "\xff\xfe" || firstBytes_ == "\xfe\xff") {
          utf16_ = true;
          return false;
        }
      }
      atLineStart = reader_.LineEnded();
      const std::size_t end = EndOfFirst(kHeaderEnd, held, piece);
      if (end == std::string_view::npos) {
        values.Feed(piece);
        held.append(piece);
        if (atLineStart) {
          out_.Append(held);
          out_.Append(values.LineBreak(reader_.LineEnd()) ? reader_.LineEnd() : "\r\n");
          held.clear();
        } else if (held.size() >= kHeaderEnd.size()) {
          // Only the last bytes can still be the start of the tag.
          const std::size_t keep = kHeaderEnd.size() - 1;
          out_.Append(std::string_view(held).substr(0, held.size() - keep));
          held.erase(0, held.size() - keep);
        }
        continue;
      }
      // held + piece up to the tag stays in the header; so does what follows it up to a "<".
      if (end >= kHeaderEnd.size()) {
        out_.Append(held);
        out_.Append(piece.substr(0, end - kHeaderEnd.size()));
      } else {
        out_.Append(std::string_view(held).substr(0, held.size() - (kHeaderEnd.size() - end)));
      }
      piece.remove_prefix(end);
      for (;;) {
        const std::size_t lt = piece.find('<');
        out_.Append(piece.substr(0, lt));
        if (lt != std::string_view::npos) {
          EndHeader();
          // The records begin at that "<": it and the rest of its line are read again.
          reader_.PutBack(piece.size() - lt + reader_.LineEnd().size());
          lines_.atLineStart = false;
          return true;
        }
        if (reader_.LineEnded() || !reader_.ReadPiece(piece)) {
          EndHeader();
          break;
        }
      }
      return true;
    }
    return false;
  }

  // The source starts with a UTF-16 byte-order mark (CopyHeader then gave false).
  [[nodiscard]] bool Utf16() const { return utf16_; }

  void RecordLoop() {
    progress_.SetVisible(true);
    Record& record = conversion_.RecordText;
    const std::int64_t before = lines_.line;  // the lines the header took
    std::int64_t nextPosition = kProgressEvery;
    for (bool more = true;;) {
      // No more than a read's worth at a time, also when the look for a header read far ahead
      // (a log without one, whose first record may be all of it): a record drops its list of
      // fields once it grows large, and that is checked between pieces. Such a look ahead is let
      // go as the record takes it, so that it and the record are not both held whole.
      const std::string_view buffered = reader_.Buffered();
      const bool whole = buffered.size() <= LineReader::kChunkSize;
      if (!whole) record.Reserve(buffered.size());
      reader_.Take(
          record.Gather(buffered.substr(0, LineReader::kChunkSize), !more && whole, lines_));
      if (!whole) reader_.ReleaseTaken();
      for (; nextPosition <= lines_.line - before; nextPosition += kProgressEvery) {
        progress_.SetPosition(nextPosition);
      }
      if (record.Ended()) {
        EndRecord();
      } else if (!whole) {
        continue;
      } else if (!more) {
        break;
      } else {
        more = reader_.ReadMore();
      }
    }
    progress_.SetPosition(lines_.line - before);

    if (record.Gathered().find('<') != std::string::npos) {
      // A last record cut short keeps its text when it holds a field at all.
      conversion_.Counts.unterminatedCopied = true;
      conversion_.Note(Change::kCopiedUnconverted, "the last record has no <eor>");
      Write();
    }
    record.Clear();
  }

 private:
  void EndHeader() {
    out_.AppendLine({});
    out_.AppendLine(kConverterLine);
    out_.AppendLine(kHeaderEnd);
    out_.Release();
  }

  void EndRecord() {
    Record& record = conversion_.RecordText;
    record.Finish();
    if (record.Sound()) {
      ProcessComment(conversion_, settings_);
      ProcessNotes(conversion_);
      ProcessMode(conversion_, request_.modes);
      ListUnusable();
    } else {
      ++conversion_.Counts.passedThrough;
      conversion_.Note(Change::kCopiedUnconverted, "a declared length runs past the record");
    }
    Write();
  }

  // The places of the fields left as they stood, in the order they stand in the record.
  void ListUnusable() {
    std::vector<UnusableLength>& unusable = conversion_.Unusable;
    if (unusable.empty()) return;
    std::stable_sort(unusable.begin(), unusable.end(),
                     [](const UnusableLength& a, const UnusableLength& b) { return a.at < b.at; });
    std::vector<std::string>& places = conversion_.Counts.unusablePlaces;
    for (const UnusableLength& field : unusable) {
      if (places.size() < kListedPlaces) {
        places.push_back("line " + std::to_string(field.line) + ": " + field.description);
      }
      conversion_.Note(Change::kLeftAsItStood, field.description);
    }
    unusable.clear();
  }

  void Write() {
    Record& record = conversion_.RecordText;
    if (request_.changes == nullptr || conversion_.Changes.empty()) {
      WriteRecord(record, out_);
      ++conversion_.Counts.records;
      return;
    }
    // Taken before the writer empties the record.
    const std::string call(record.ValueOf(FieldClass::kCall));
    const std::string qsoDate(record.ValueOf(FieldClass::kQsoDate));
    const std::string timeOn(record.ValueOf(FieldClass::kTimeOn));
    const std::int64_t firstLine = record.FirstLine();
    const std::uint64_t start = out_.Written();
    WriteRecord(record, out_);
    ++conversion_.Counts.records;
    request_.changes->RecordChanged({firstLine, call, qsoDate, timeOn, conversion_.Changes,
                                     lines_.line, start, out_.Written()});
    conversion_.Changes.clear();
  }

  Conversion& conversion_;
  const OperatorSettings& settings_;
  const RunRequest& request_;
  LineReader& reader_;
  OutputBuffer& out_;
  ProgressSink& progress_;
  SourceLines lines_;       // the header's lines included
  std::string firstBytes_;  // the source's first two bytes, as far as read
  bool utf16_ = false;
};

}  // namespace

std::string CheckOperatorSettings(const OperatorSettings& settings) {
  if (settings.UseOperatorField && settings.UseDefaultOperator &&
      settings.DefaultOperator.empty()) {
    return kNoDefaultOperatorMessage;
  }
  if (settings.UseOperatorField && settings.Operators.empty()) return kEmptyOperatorListMessage;
  return {};
}

std::string DeriveOutputPath(std::string_view sourcePath) {
  std::string path(sourcePath);
  if (path.size() >= 4 && LowerCase(path.substr(path.size() - 4)) == ".adi") {
    path.insert(path.size() - 4, "_new");
    return path;
  }
  const auto point = path.find('.', FileNameStart(path));
  if (point != std::string::npos) path.erase(point);
  return path + "_new.adi";
}

RunResult RunConversion(Conversion& conversion, const RunRequest& request,
                        const OperatorSettings& settings, ProgressSink& progress,
                        FileSystem& files) {
  RunResult result;
  result.refusal = CheckOperatorSettings(settings);
  if (!result.refusal.empty()) return result;
  if (request.sourcePath.empty()) {
    result.refusal = kNoSourceMessage;
    return result;
  }
  const std::string& source = request.sourcePath;
  if (!files.IsFile(source)) {
    // Nothing there (or a folder) is the user's to put right; a path that cannot be looked
    // into (no permission, too long, a loop of links) has the system's reason.
    const FileIdentity there = files.IdentifySource(source);
    if (there.kind == FileIdentity::Kind::kMissing && !NothingThere(there)) {
      throw FileError("open", source, there.error);
    }
    result.refusal = kSourceMissingMessage;
    return result;
  }
  result.outputPath = request.outputPath.empty() ? DeriveOutputPath(source) : request.outputPath;

  // Opened once and read once, so a pipe works and a file that changes meanwhile is read as
  // one whole.
  const auto input = files.OpenRead(source);
  const FileIdentity sourceFile = input->Identity();
  result.refusal =
      OutputRefusal(files.IdentifyOutput(result.outputPath), result.outputPath, sourceFile, source);
  if (!result.refusal.empty()) return result;
  std::int64_t lines = 0;
  if (progress.Shown()) {
    if (const auto again = input->ReadAgain()) lines = CountLines(*again);
  }
  progress.SetMaximum(lines);

  conversion.Counts = {};
  conversion.Unusable.clear();
  // As cp does: the source's permission bits, under the umask. The output is not forced to
  // the disk: it can always be made again from the source, which is never written, and
  // waiting for the disk would double the time of a large conversion.
  std::unique_ptr<OutputFile> output;
  if (request.dryRun) {
    // What the real run would meet, short of writing.
    files.CheckOutput(result.outputPath);
    output = std::make_unique<NoOutput>();
  } else {
    output = files.CreateOutput(result.outputPath, {sourceFile.mode, false, request.waitForReader});
  }
  try {
    {
      LineReader reader(*input);
      // A stream keeps what it is given: the header waits until it is known to end.
      OutputBuffer out(output.get(), !output->Replaceable());
      Run run(conversion, settings, request, reader, out, progress);
      if (!run.CopyHeader()) {
        conversion.RecordText.Clear();
        result.refusal = run.Utf16() ? kUtf16Message : kNoHeaderEndMessage;
        return result;
      }
      run.RecordLoop();
      out.Flush();
    }
    output->Commit();
  } catch (const std::bad_alloc&) {
    // A record too large for the memory there is: the output is abandoned like any other, and
    // the text's memory goes back for the next source.
    conversion.RecordText = Record();
    progress.SetVisible(false);
    throw Error("cannot convert " + SourceName(source) + ": " + SystemErrorText(ENOMEM));
  } catch (...) {
    conversion.RecordText.Clear();
    progress.SetVisible(false);
    throw;
  }
  progress.SetVisible(false);
  result.counts = conversion.Counts;
  return result;
}

}  // namespace qsomend
