// Text primitives with 1-based positions, as DX4WIN-era tools count them.
//
// Every rule of the conversion is stated in these terms, so each helper keeps the exact
// out-of-range behaviour: nothing here fails, and a search that finds nothing yields 0.
// Text is 8-bit; nothing is ever re-encoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qsomend {

// 1-based position of the first occurrence of pattern in text; 0 when there is none, when
// pattern is empty or when text is empty.
[[nodiscard]] inline std::int64_t Search(std::string_view pattern, std::string_view text);

// Like Search, but starting at 1-based position from (positions before it are not looked at).
[[nodiscard]] inline std::int64_t SearchFrom(std::string_view pattern, std::string_view text,
                                             std::int64_t from);

// Like Search, with A-Z in text folded to a-z; pattern must already be lower case.
// Same result as Search(pattern, LowerCase(text)) without building the copy.
[[nodiscard]] std::int64_t SearchNoCase(std::string_view lowerPattern, std::string_view text);

// Characters from start on, at most count of them. A start below 1 counts as 1 and the count
// is not reduced for it: Copy("abcdef", 0, 2) == "ab".
[[nodiscard]] inline std::string_view Copy(std::string_view text, std::int64_t start,
                                           std::int64_t count) {
  if (start < 1) start = 1;
  const auto size = static_cast<std::int64_t>(text.size());
  if (count <= 0 || start > size) return {};
  const auto from = static_cast<std::size_t>(start - 1);
  const auto take = count < size - start + 1 ? count : size - start + 1;
  return text.substr(from, static_cast<std::size_t>(take));
}

// Removes count characters from start on; out-of-range starts or counts below 1 change nothing.
void Delete(std::string& text, std::int64_t start, std::int64_t count);

// Puts piece in front of the character at position at; at below 1 inserts at the start, at
// beyond length + 1 appends.
void Insert(std::string_view piece, std::string& text, std::int64_t at);

// Only A-Z (resp. a-z) change; lengths and positions stay.
[[nodiscard]] std::string LowerCase(std::string_view text);
[[nodiscard]] std::string UpperCase(std::string_view text);
[[nodiscard]] inline char LowerChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
[[nodiscard]] inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
[[nodiscard]] inline bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Every step searches the comment: these stay inline.
inline std::int64_t SearchFrom(std::string_view pattern, std::string_view text, std::int64_t from) {
  if (pattern.empty() || text.empty()) return 0;
  if (from < 1) from = 1;
  if (from > static_cast<std::int64_t>(text.size())) return 0;
  const auto found = text.find(pattern, static_cast<std::size_t>(from - 1));
  return found == std::string_view::npos ? 0 : static_cast<std::int64_t>(found) + 1;
}

inline std::int64_t Search(std::string_view pattern, std::string_view text) {
  return SearchFrom(pattern, text, 1);
}

// True when text at 0-based offset at begins with lowerPattern, A-Z folded.
[[nodiscard]] inline bool StartsWithNoCase(std::string_view text, std::size_t at,
                                           std::string_view lowerPattern) {
  if (at > text.size() || text.size() - at < lowerPattern.size()) return false;
  for (std::size_t i = 0; i < lowerPattern.size(); ++i) {
    if (LowerChar(text[at + i]) != lowerPattern[i]) return false;
  }
  return true;
}

// True when text is lowerPattern, A-Z folded.
[[nodiscard]] inline bool EqualsNoCase(std::string_view text, std::string_view lowerPattern) {
  return text.size() == lowerPattern.size() && StartsWithNoCase(text, 0, lowerPattern);
}

// Decimal form: digits, a leading "-" when negative.
[[nodiscard]] std::string NumberText(std::int64_t value);

// Text to a signed 32-bit integer: leading spaces, an optional sign, then decimal digits or a
// hex number after "$", "x", "X", "0x" or "0X". Nothing may follow. Anything else throws
// Error("'<text>' is not a valid integer value").
[[nodiscard]] std::int32_t ConvertNumber(std::string_view text);
// The same conversion without the error: empty when the text is refused.
[[nodiscard]] std::optional<std::int32_t> TryConvertNumber(std::string_view text);

}  // namespace qsomend
