// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/header.h"

#include <algorithm>

#include "engine/record.h"
#include "engine/text.h"

namespace qsomend {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kHeaderEnd = "<eoh>";
constexpr std::string_view kRecordEnd = "<eor>";
// A "<" whose tag is still unfinished after this many bytes is taken for text: it spares a
// header of endless digits being read again with every piece.
constexpr std::size_t kLongestHeaderTag = 4096;

// 0-based place of the first lowerTag in text, in any case; npos when none.
std::size_t FindNoCase(std::string_view lowerTag, std::string_view text) {
  const std::int64_t at = SearchNoCase(lowerTag, text);
  return at == 0 ? std::string_view::npos : static_cast<std::size_t>(at - 1);
}

}  // namespace

bool HasHeader(LineReader& reader, std::int64_t& linesPassed) {
  std::size_t first = std::string_view::npos;  // the first "<"; npos: not met yet
  std::size_t searched = 0;                    // where the next search starts
  bool header = true;
  bool told = false;  // an end tag, or a first byte other than "<", told
  while (!told) {
    const std::string_view ahead = reader.Buffered();
    if (first == std::string_view::npos) {
      if (searched == 0) {
        // A byte-order mark counts only whole and at the start.
        if (ahead.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(ahead)) {
          if (!reader.ReadMore()) break;
          continue;
        }
        if (ahead.starts_with(kByteOrderMark)) searched = kByteOrderMark.size();
      }
      const std::size_t at = ahead.find_first_not_of(" \t\r\n", searched);
      if (at == std::string_view::npos) {
        searched = ahead.size();
        if (!reader.ReadMore()) break;
        continue;
      }
      if (ahead[at] != '<') break;  // a header, or no header end at all
      first = at;
      searched = at;
    }
    const std::size_t headerEnd = FindNoCase(kHeaderEnd, ahead.substr(searched));
    const std::size_t recordEnd = FindNoCase(kRecordEnd, ahead.substr(searched));
    if (headerEnd != std::string_view::npos &&
        (recordEnd == std::string_view::npos || headerEnd < recordEnd)) {
      told = true;
    } else if (recordEnd != std::string_view::npos) {
      told = true;
      header = false;
    }
    // A tag may be cut apart by the end of what is read.
    searched = std::max(searched, ahead.size() - std::min(ahead.size(), kHeaderEnd.size() - 1));
    if (!told && !reader.ReadMore()) break;
  }
  // A log that starts with a field and ends before any end tag has no header either: its one
  // record is copied as it stands.
  if (!told && first != std::string_view::npos) header = false;
  if (!header) {
    // CR LF, CR and LF each end a line.
    const std::string_view passed = reader.Buffered().substr(0, first);
    for (std::size_t i = 0; i < passed.size(); ++i) {
      if (passed[i] == '\n' ||
          (passed[i] == '\r' && (i + 1 == passed.size() || passed[i + 1] != '\n'))) {
        ++linesPassed;
      }
    }
    reader.Take(first);
  }
  return header;
}

void HeaderValues::Feed(std::string_view bytes) {
  std::string joined;
  if (!tag_.empty()) {
    joined = std::move(tag_);
    tag_.clear();
    joined.append(bytes);
    bytes = joined;
  }
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (owed_ > 0) {
      const auto skip = static_cast<std::size_t>(std::min<std::uint64_t>(owed_, bytes.size() - at));
      at += skip;
      owed_ -= skip;
      continue;
    }
    const std::size_t lt = bytes.find('<', at);
    if (lt == std::string_view::npos) return;
    const std::string_view from = bytes.substr(lt, kLongestHeaderTag);
    FieldTag tag;
    TagParse parse = ParseFieldTag(from, 0, tag);
    if (parse == TagParse::kIncomplete) {
      if (from.size() < kLongestHeaderTag) {
        tag_.assign(from);
        return;
      }
      parse = TagParse::kNotTag;
    }
    if (parse == TagParse::kTag) {
      at = lt + tag.length;
      owed_ = tag.valueLength;
    } else {
      at = lt + 1;
    }
  }
}

bool HeaderValues::LineBreak(std::string_view lineEnd) {
  const bool inValue = owed_ > 0 && !lineEnd.empty();
  Feed(inValue ? lineEnd : std::string_view(" "));
  return inValue;
}

}  // namespace qsomend
