// SPDX-License-Identifier: GPL-3.0-or-later
// Text primitives with 1-based positions, as DX4WIN-era tools count them, and the character
// classes every rule uses.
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

// Only A-Z (resp. a-z) change; lengths and positions stay.
[[nodiscard]] constexpr char LowerChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
[[nodiscard]] constexpr char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
[[nodiscard]] constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
[[nodiscard]] constexpr bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// What a field name is made of: letters, digits and "_". Read by table: names are read at
// every tag.
inline constexpr auto kNameChars = [] {
  struct Table {
    bool name[256] = {};
  } table;
  for (int c = 0; c < 256; ++c) {
    const auto ch = static_cast<char>(c);
    table.name[c] = IsAsciiLetter(ch) || IsDigit(ch) || ch == '_';
  }
  return table;
}();
[[nodiscard]] constexpr bool IsNameChar(char c) {
  return kNameChars.name[static_cast<unsigned char>(c)];
}

[[nodiscard]] std::string LowerCase(std::string_view text);
[[nodiscard]] std::string UpperCase(std::string_view text);

// The text without the spaces (the space character only) at its two ends.
[[nodiscard]] std::string_view TrimSpaces(std::string_view text);

// 1-based position of the first occurrence of pattern in text at or after position from
// (default: the start); 0 when there is none, when pattern is empty or when text is empty.
[[nodiscard]] std::int64_t Search(std::string_view pattern, std::string_view text,
                                  std::int64_t from = 1);

// Like Search, with A-Z in text folded to a-z; pattern must already be lower case.
// The same as Search(pattern, LowerCase(text)) without building the copy.
[[nodiscard]] std::int64_t SearchNoCase(std::string_view lowerPattern, std::string_view text);

// True when text at 0-based offset at begins with lowerPattern, A-Z folded.
[[nodiscard]] bool StartsWithNoCase(std::string_view text, std::size_t at,
                                    std::string_view lowerPattern);
// True when text is lowerPattern, A-Z folded.
[[nodiscard]] bool EqualsNoCase(std::string_view text, std::string_view lowerPattern);

// Makes text hold value, which must lie elsewhere. Cheaper than an assignment, which first
// asks whether value lies in text: the steps set a text or two in every record.
inline void SetText(std::string& text, std::string_view value) {
  text.clear();
  text.append(value);
}

// Characters from start on, at most count of them. A start below 1 counts as 1 and the count
// is not reduced for it: Copy("abcdef", 0, 2) == "ab".
[[nodiscard]] std::string_view Copy(std::string_view text, std::int64_t start, std::int64_t count);

// Removes count characters from start on; out-of-range starts or counts below 1 change nothing.
void Delete(std::string& text, std::int64_t start, std::int64_t count);

// Puts piece in front of the character at position at; at below 1 inserts at the start, at
// beyond length + 1 appends.
void Insert(std::string_view piece, std::string& text, std::int64_t at);

// Decimal form: digits, a leading "-" when negative.
[[nodiscard]] std::string NumberText(std::int64_t value);

// Text to a signed 32-bit integer: leading spaces, an optional sign, then decimal digits or a
// hex number after "$", "x", "X", "0x" or "0X". Nothing may follow. Anything else throws
// Error("'<text>' is not a valid integer value").
[[nodiscard]] std::int32_t ConvertNumber(std::string_view text);
// The same conversion without the error: empty when the text is refused.
[[nodiscard]] std::optional<std::int32_t> TryConvertNumber(std::string_view text);

}  // namespace qsomend
