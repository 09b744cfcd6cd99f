#include "engine/tag_scan.h"

#include <cstring>

#include "engine/text.h"

namespace qsomend {

bool StartsFieldTag(std::string_view text, std::size_t at) {
  FieldTag tag;
  return ParseFieldTag(text, at, tag) == TagParse::kTag;
}

std::size_t FindEndOfRecord(std::string_view text) {
  const auto found = SearchNoCase("<eor>", text);
  return found == 0 ? std::string_view::npos : static_cast<std::size_t>(found - 1);
}

}  // namespace qsomend
