#include "engine/record_writer.h"

#include <cstddef>
#include <vector>

#include "engine/tag_scan.h"

namespace qsomend {
namespace {

constexpr std::string_view kIndent = "   ";
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

void WriteRecord(std::string& recordText, std::string& out) {
  TagIndex index;
  index.Build(recordText);
  WriteRecord(recordText, index, out);
  recordText.clear();
}

void WriteRecord(std::string_view source, const TagIndex& index, std::string& out) {
  // Plan the collapse: for each "<" outside values, the spaces in front of it that go and
  // where it then stands. Spaces that end a value are the value's and stay.
  struct Lt {
    std::size_t at;         // in the record text
    std::size_t collapsed;  // in the collapsed text
    std::size_t dropFrom;
    std::size_t dropCount;
  };
  thread_local std::vector<Lt> lts;
  lts.clear();
  std::size_t dropped = 0;
  std::size_t valueEnd = 0;  // end of the last value seen
  std::size_t previous = 0;  // just past the last "<"
  for (const TagIndex::Entry& entry : index.Entries()) {
    const std::size_t at = entry.at;
    const std::size_t floor = valueEnd > previous ? valueEnd : previous;
    std::size_t spaces = at;
    while (spaces > floor && source[spaces - 1] == ' ') --spaces;
    const std::size_t drop = at - spaces >= 2 ? at - spaces - 1 : 0;
    dropped += drop;
    lts.push_back({at, at - dropped, spaces, drop});
    previous = at + 1;
    if (entry.tagLength > 0) {
      const std::size_t start = at + entry.tagLength;
      const std::size_t rest = source.size() - start;
      valueEnd = start + static_cast<std::size_t>(entry.valueLength < rest ? entry.valueLength : rest);
    }
  }
  const std::size_t length = source.size() - dropped;

  // Copies the record text from..to into out, leaving out the planned drops.
  std::size_t drop = 0;
  const auto put = [&](std::size_t from, std::size_t to) {
    while (drop < lts.size() && lts[drop].dropFrom < to) {
      const Lt& lt = lts[drop++];
      if (lt.dropCount == 0 || lt.dropFrom < from) continue;
      out.append(source.substr(from, lt.dropFrom - from));
      from = lt.dropFrom + lt.dropCount;
    }
    out.append(source.substr(from, to - from));
  };

  // Cut: the first n + 1 characters, then on to the next "<" outside values.
  std::size_t start = 0;      // in the collapsed text
  std::size_t sourceAt = 0;   // the same place in the record text
  std::size_t next = 0;       // index into lts
  bool exhausted = false;
  for (const std::size_t k : {4U, 3U, 2U}) {
    const std::size_t lineStart = out.size();
    if (k != 4) out.append(kIndent);
    if (!exhausted) {
      const std::size_t n = (length - start) / k;
      while (next < lts.size() && lts[next].collapsed < start + n + 1) ++next;
      exhausted = next >= lts.size();
      const std::size_t sourceEnd = exhausted ? source.size() : lts[next].at;
      put(sourceAt, sourceEnd);
      start = exhausted ? length : lts[next].collapsed;
      sourceAt = sourceEnd;
    }
    // Line 1 starts at the record's first field, without the space in front of it.
    if (k == 4 && out.size() > lineStart && out[lineStart] == ' ') out.erase(lineStart, 1);
    out.append(kLineEnd);
  }
  out.append(kIndent);
  put(sourceAt, source.size());
  out.append(kLineEnd);
}

}  // namespace qsomend
