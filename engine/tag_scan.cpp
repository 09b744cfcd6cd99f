#include "engine/tag_scan.h"

#include <cstring>

#include "engine/text.h"

namespace qsomend {
namespace {

inline bool IsNameChar(char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; }

}  // namespace

TagParse ParseFieldTag(std::string_view text, std::size_t at, FieldTag& tag) {
  std::size_t i = at + 1;
  const std::size_t size = text.size();
  const std::size_t nameStart = i;
  while (i < size && IsNameChar(text[i])) ++i;
  if (i == size) return TagParse::kIncomplete;
  if (i == nameStart || text[i] != ':') return TagParse::kNotTag;
  ++i;
  const std::size_t digitsStart = i;
  std::uint64_t length = 0;
  while (i < size && IsDigit(text[i])) {
    length = length * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (length > kHugeLength) length = kHugeLength;
    ++i;
  }
  if (i == size) return TagParse::kIncomplete;
  if (i == digitsStart) return TagParse::kNotTag;
  if (text[i] == ':') {
    if (i + 1 >= size) return TagParse::kIncomplete;
    if (!IsAsciiLetter(text[i + 1])) return TagParse::kNotTag;
    if (i + 2 >= size) return TagParse::kIncomplete;
    if (text[i + 2] != '>') return TagParse::kNotTag;
    i += 2;
  } else if (text[i] != '>') {
    return TagParse::kNotTag;
  }
  tag.length = i + 1 - at;
  tag.valueLength = length;
  return TagParse::kTag;
}

bool StartsFieldTag(std::string_view text, std::size_t at) {
  FieldTag tag;
  return ParseFieldTag(text, at, tag) == TagParse::kTag;
}

std::size_t FindEndOfRecord(std::string_view text) {
  const auto found = SearchNoCase("<eor>", text);
  return found == 0 ? std::string_view::npos : static_cast<std::size_t>(found - 1);
}

}  // namespace qsomend
