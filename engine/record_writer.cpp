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
  // Collapse, keeping where each "<" outside values lands in the collapsed text.
  thread_local std::string text;
  thread_local std::vector<std::size_t> lts;
  text.clear();
  lts.clear();
  text.reserve(source.size());
  std::size_t copied = 0;    // source bytes already in text
  std::size_t valueEnd = 0;  // end of the last value seen: spaces before it are the value's
  for (const TagIndex::Entry& entry : index.Entries()) {
    const std::size_t at = entry.at;
    std::size_t spaces = at;
    while (spaces > valueEnd && spaces > copied && source[spaces - 1] == ' ') --spaces;
    if (at - spaces >= 2) {
      text.append(source.substr(copied, spaces + 1 - copied));
    } else {
      text.append(source.substr(copied, at - copied));
    }
    copied = at;
    lts.push_back(text.size());
    if (entry.tagLength > 0) {
      const std::size_t start = at + entry.tagLength;
      const std::size_t rest = source.size() - start;
      valueEnd = start + static_cast<std::size_t>(entry.valueLength < rest ? entry.valueLength : rest);
    }
  }
  text.append(source.substr(copied));

  // Cut: the first n + 1 characters, then on to the next "<" outside values.
  std::size_t start = 0;
  std::size_t next = 0;  // index into lts
  bool exhausted = false;
  for (const std::size_t k : {4U, 3U, 2U}) {
    std::string_view line;
    if (!exhausted) {
      const std::size_t n = (text.size() - start) / k;
      while (next < lts.size() && lts[next] < start + n + 1) ++next;
      const std::size_t end = next < lts.size() ? lts[next] : text.size();
      exhausted = next >= lts.size();
      line = std::string_view(text).substr(start, end - start);
      start = end;
    }
    if (k == 4) {
      if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    } else {
      out.append(kIndent);
    }
    out.append(line);
    out.append(kLineEnd);
  }
  out.append(kIndent);
  out.append(std::string_view(text).substr(start));
  out.append(kLineEnd);
}

}  // namespace qsomend
