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

bool ValuesAreSound(std::string_view text) {
  const std::size_t eor = FindEndOfRecord(text);
  bool sound = true;
  ForEachOutsideLt(text, [&](std::size_t at, const FieldTag* tag) {
    if (tag == nullptr) return true;
    const std::size_t start = at + tag->length;
    if (tag->valueLength > text.size() - start) {
      sound = false;
      return false;
    }
    const std::size_t end = start + static_cast<std::size_t>(tag->valueLength);
    if (eor != std::string_view::npos && start < eor + 5 && eor < end) {
      sound = false;
      return false;
    }
    for (std::size_t i = start; i < end; ++i) {
      const void* hit = std::memchr(text.data() + i, '<', end - i);
      if (hit == nullptr) break;
      i = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
      if (StartsFieldTag(text, i)) {
        sound = false;
        return false;
      }
    }
    return true;
  });
  return sound;
}

void ValueScanner::Advance(std::string_view text) {
  while (position_ < text.size()) {
    if (owed_ > 0) {
      const std::uint64_t available = text.size() - position_;
      const std::uint64_t take = owed_ < available ? owed_ : available;
      position_ += static_cast<std::size_t>(take);
      owed_ -= take;
      continue;
    }
    const void* hit = std::memchr(text.data() + position_, '<', text.size() - position_);
    if (hit == nullptr) {
      position_ = text.size();
      return;
    }
    position_ = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    FieldTag tag;
    switch (ParseFieldTag(text, position_, tag)) {
      case TagParse::kIncomplete:
        return;  // decided once more text has come
      case TagParse::kNotTag:
        ++position_;
        break;
      case TagParse::kTag:
        position_ += tag.length;
        owed_ = tag.valueLength;
        break;
    }
  }
}

}  // namespace qsomend
