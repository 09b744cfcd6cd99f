// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text.h"

#include <cstring>

#include "engine/error.h"

namespace qsomend {
namespace {

// Signed, so that a position of 0 or below compares as such with the length instead of turning
// into a huge unsigned number.
std::int64_t Size(std::string_view text) {
  return static_cast<std::int64_t>(text.size());
}

}  // namespace

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerChar(c);
  return result;
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperChar(c);
  return result;
}

std::string_view TrimSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // A non-space exists here, so the second search cannot fail. For " a b " first is 1 and the last
  // non-space 3, which gives the three bytes "a b".
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::int64_t Search(std::string_view pattern, std::string_view text, std::int64_t from) {
  if (pattern.empty() || text.empty()) return 0;
  if (from < 1) from = 1;
  if (from > Size(text)) return 0;
  // Byte by byte: the texts searched are a comment's few dozen bytes, shorter than a library
  // search takes to set out.
  const std::size_t last = text.size() < pattern.size() ? 0 : text.size() - pattern.size() + 1;
  // last is one past the final start at which the whole pattern fits, so text[i + k] stays in
  // range. A text of 5 and a pattern of 2 give starts 0 to 3; a pattern longer than the text gives
  // none.
  for (auto i = static_cast<std::size_t>(from - 1); i < last; ++i) {
    if (text[i] != pattern[0]) continue;
    std::size_t k = 1;
    while (k < pattern.size() && text[i + k] == pattern[k]) ++k;
    if (k == pattern.size()) return static_cast<std::int64_t>(i) + 1;
  }
  return 0;
}

std::int64_t SearchNoCase(std::string_view lowerPattern, std::string_view text) {
  if (lowerPattern.empty() || lowerPattern.size() > text.size()) return 0;
  // The first character decides most places at once, in either case. Folding sets bit 0x20:
  // where the first character has it, one test lets through both cases of it (and a few other
  // bytes, which the full comparison turns away).
  const char first = lowerPattern[0];
  const char upper = UpperChar(first);
  const bool oneTest = (static_cast<unsigned char>(first) & 0x20U) != 0;
  for (std::size_t i = 0; i + lowerPattern.size() <= text.size(); ++i) {
    // "_" lacks bit 0x20: folding would turn it into another byte and it would never match, so
    // such a first character is compared unfolded.
    if (oneTest ? (text[i] | 0x20) != first : text[i] != first && text[i] != upper) continue;
    if (StartsWithNoCase(text, i, lowerPattern)) return static_cast<std::int64_t>(i) + 1;
  }
  return 0;
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view lowerPattern) {
  // at is checked first because the unsigned subtraction would wrap for an at beyond the end.
  if (at > text.size() || text.size() - at < lowerPattern.size()) return false;
  for (std::size_t i = 0; i < lowerPattern.size(); ++i) {
    if (LowerChar(text[at + i]) != lowerPattern[i]) return false;
  }
  return true;
}

bool EqualsNoCase(std::string_view text, std::string_view lowerPattern) {
  return text.size() == lowerPattern.size() && StartsWithNoCase(text, 0, lowerPattern);
}

std::string_view Copy(std::string_view text, std::int64_t start, std::int64_t count) {
  if (start < 1) start = 1;
  if (count <= 0 || start > Size(text)) return {};
  // count is compared with what is left rather than added to start, so a huge count cannot
  // overflow. Copy("abcdef", 5, 10) has 6 - 5 + 1 = 2 bytes left and gives "ef".
  const std::int64_t take = count < Size(text) - start + 1 ? count : Size(text) - start + 1;
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(take));
}

void Delete(std::string& text, std::int64_t start, std::int64_t count) {
  // Unlike in Copy, a start below 1 is not moved to 1. A count reaching past the end needs no
  // check, as erase stops at the end of the text.
  if (start < 1 || start > Size(text) || count <= 0) return;
  text.erase(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

void Insert(std::string_view piece, std::string& text, std::int64_t at) {
  if (piece.empty()) return;
  if (at < 1) at = 1;
  // Size + 1 is the append position; std::string::insert throws for anything beyond it.
  if (at > Size(text) + 1) at = Size(text) + 1;
  text.insert(static_cast<std::size_t>(at - 1), piece);
}

std::string NumberText(std::int64_t value) {
  return std::to_string(value);
}

std::int32_t ConvertNumber(std::string_view text) {
  if (const auto value = TryConvertNumber(text)) return *value;
  throw Error("'" + std::string(text) + "' is not a valid integer value");
}

std::optional<std::int32_t> TryConvertNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Refuses a text with no digits after the optional parts, such as "", "-", "$" or "0x".
  if (i >= text.size()) return std::nullopt;
  if (hex) {
    // Up to 32 bits are taken and read as a signed value, so "$FFFFFFFF" is -1.
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      unsigned digit = 0;
      if (IsDigit(c)) {
        digit = static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<unsigned>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
      value = value * 16 + digit;
      // Checked after every digit, so value stays far below 64 bits however long the text is, and
      // leading zeros do no harm.
      if (value > 0xFFFFFFFFULL) return std::nullopt;
    }
    auto bits = static_cast<std::uint32_t>(value);
    // The sign is applied modulo 2^32: "-$1" becomes 0xFFFFFFFF, read as -1, and "-$FFFFFFFF"
    // becomes 1.
    if (negative) bits = 0U - bits;
    std::int32_t result = 0;
    // Copies the bit pattern unchanged, so values with the top bit set come out negative.
    std::memcpy(&result, &bits, sizeof result);
    return result;
  }
  // The negative range reaches one further: "-2147483648" is accepted while "2147483648" is
  // refused.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    // This also refuses trailing spaces, since only leading ones were skipped.
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > limit) return std::nullopt;
  }
  // Negated while still 64 bits wide, because 2147483648 does not fit the result type before its
  // sign is applied.
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace qsomend
