// Where declared values lie in a record text.
//
// A well-formed field tag is "<NAME:DIGITS>" or "<NAME:DIGITS:T>" (NAME of ASCII letters,
// digits and "_", DIGITS with leading zeros allowed, T one letter); its value is the next
// DIGITS bytes. Scanning a text from its start, the value after each such tag is skipped
// whole, so a "<" inside a value is never taken for a tag. Everything the conversion edits or
// lays out is judged by this scan, which keeps every declared value byte-exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qsomend {

// Declared lengths beyond any real text are held at this value.
inline constexpr std::uint64_t kHugeLength = std::uint64_t{1} << 60;

struct FieldTag {
  std::size_t length = 0;         // bytes from "<" to ">" inclusive
  std::uint64_t valueLength = 0;  // DIGITS, at most kHugeLength
};

enum class TagParse { kTag, kNotTag, kIncomplete };

// Parses a field tag at text[at], which is a "<". kIncomplete when the text ends before the
// tag could be told apart from other text.
[[nodiscard]] TagParse ParseFieldTag(std::string_view text, std::size_t at, FieldTag& tag);

// True when a well-formed field tag starts at text[at]; text that ends too early is no tag.
[[nodiscard]] bool StartsFieldTag(std::string_view text, std::size_t at);

// Visits every "<" outside declared values, in order: visit(position, tag) with tag null for a
// "<" that starts no field tag. visit returns false to stop. Returns the position where the
// scan stopped, or text.size().
template <class Visit>
std::size_t ForEachOutsideLt(std::string_view text, Visit&& visit);

// A record text's first "<eor>", in any case; npos when none.
[[nodiscard]] std::size_t FindEndOfRecord(std::string_view text);

template <class Visit>
std::size_t ForEachOutsideLt(std::string_view text, Visit&& visit) {
  std::size_t at = 0;
  while (at < text.size()) {
    const void* hit = std::char_traits<char>::find(text.data() + at, text.size() - at, '<');
    if (hit == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    FieldTag tag;
    if (ParseFieldTag(text, at, tag) == TagParse::kTag) {
      if (!visit(at, &tag)) return at;
      const std::uint64_t rest = text.size() - at - tag.length;
      at += tag.length + static_cast<std::size_t>(tag.valueLength < rest ? tag.valueLength : rest);
    } else {
      if (!visit(at, static_cast<const FieldTag*>(nullptr))) return at;
      ++at;
    }
  }
  return text.size();
}

}  // namespace qsomend
