// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text.h"

#include <bit>
#include <cstring>

#include "engine/error.h"

namespace qsomend {
namespace {

// Searches, slices, edits and converts byte strings whose positions count from 1, with 0 meaning
// not found. Both searches check their bounds and then share one scanner, FindFirst, which works
// on 0-based offsets; Place turns its answer back into a 1-based position. Sizes are taken as
// signed 64-bit numbers so that a zero or negative position compares correctly against them. The
// functions share no state, and the views TrimSpaces and Copy return point into the caller's text.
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
  // Past this line a byte other than a space exists, so find_last_not_of below cannot give npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

namespace {

// Multiplying a byte value by this repeats it in all eight bytes: 0x20 becomes 0x2020202020202020.
constexpr std::uint64_t kOnes = 0x0101010101010101U;
constexpr std::uint64_t kHighs = 0x8080808080808080U;

// The first place from at to last (0-based) where text holds first, or with fold (0x20, for a
// lower-case letter) either case of it, and matches(place) says the rest follows; npos when
// none. The bytes are asked eight at a time where the text has eight: a high bit marks each
// byte that may be first, every one that is among them.
template <class Matches>
std::size_t FindFirst(std::string_view text, std::size_t at, std::size_t last, char first,
                      unsigned char fold, Matches&& matches) {
  const auto wanted = static_cast<unsigned char>(first);
  const auto is = [&](std::size_t i) {
    return (static_cast<unsigned char>(text[i]) | fold) == wanted && matches(i);
  };
  // Counting zero bits from the low end finds the earliest byte first only where a word's low byte
  // has the lowest address. Other machines take the plain loop below for the whole range.
  if constexpr (std::endian::native == std::endian::little) {
    for (; at + 8 <= text.size() && at <= last; at += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + at, 8);
      const std::uint64_t x = (word | kOnes * fold) ^ (kOnes * wanted);  // a zero byte: first
      // Subtracting one from a zero byte borrows from the next, so a 0x01 just above a real hit is
      // marked too. That is why is() checks the byte again. Clearing the lowest set bit moves on
      // to the next mark.
      for (std::uint64_t may = (x - kOnes) & ~x & kHighs; may != 0; may &= may - 1) {
        const std::size_t i = at + static_cast<std::size_t>(std::countr_zero(may)) / 8;
        // The word has to fit in the text, not end by last. Marks come in rising order, so the
        // first one beyond last ends the search, before matches could read past the end of the
        // text.
        if (i > last) return std::string_view::npos;
        if (is(i)) return i;
      }
    }
  }
  for (; at <= last; ++at) {
    if (is(at)) return at;
  }
  return std::string_view::npos;
}

std::int64_t Place(std::size_t at) {
  return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

}  // namespace

std::int64_t Search(std::string_view pattern, std::string_view text, std::int64_t from) {
  if (pattern.empty() || pattern.size() > text.size()) return 0;
  if (from < 1) from = 1;
  if (from > Size(text)) return 0;
  // The last start leaves room for the whole pattern, which keeps text[i + k] in range. If from
  // lies beyond it, as in Search("bc", "abc", 3) with offset 2 and last 1, neither loop runs and
  // the result is 0.
  return Place(FindFirst(text, static_cast<std::size_t>(from - 1), text.size() - pattern.size(),
                         pattern[0], 0, [&](std::size_t i) {
                           // Byte by byte: the patterns are a few bytes long.
                           std::size_t k = 1;
                           while (k < pattern.size() && text[i + k] == pattern[k]) ++k;
                           return k == pattern.size();
                         }));
}

std::int64_t SearchNoCase(std::string_view lowerPattern, std::string_view text) {
  if (lowerPattern.empty() || lowerPattern.size() > text.size()) return 0;
  const char first = lowerPattern[0];
  // A lower-case letter stands for itself and its upper case: they differ in bit 0x20 alone.
  const unsigned char fold = first >= 'a' && first <= 'z' ? 0x20 : 0;
  return Place(FindFirst(text, 0, text.size() - lowerPattern.size(), first, fold,
                         [&](std::size_t i) { return StartsWithNoCase(text, i, lowerPattern); }));
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view lowerPattern) {
  // The first test must come first: with at beyond the end, the unsigned subtraction would wrap to
  // a huge number.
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
  // Comparing count with what remains avoids computing start + count, which could overflow.
  // Copy("abcdef", 5, 10) has 6 - 5 + 1 = 2 bytes left and gives "ef".
  const std::int64_t take = count < Size(text) - start + 1 ? count : Size(text) - start + 1;
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(take));
}

void Delete(std::string& text, std::int64_t start, std::int64_t count) {
  // Unlike Copy, a start below 1 is not moved up to 1. A count running past the end is fine, as
  // erase stops there.
  if (start < 1 || start > Size(text) || count <= 0) return;
  text.erase(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

void Insert(std::string_view piece, std::string& text, std::int64_t at) {
  if (piece.empty()) return;
  if (at < 1) at = 1;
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
  // Catches empty text, a lone sign and a bare prefix such as "$" or "0x", so both branches below
  // have at least one character to read.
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
      // Checked after every digit, so value is below 2^32 before each multiplication and cannot
      // overflow its 64 bits, however long the text.
      if (value > 0xFFFFFFFFULL) return std::nullopt;
    }
    auto bits = static_cast<std::uint32_t>(value);
    // Negation wraps in unsigned arithmetic: "-$FF" gives -255, and "-$FFFFFFFF" gives 1.
    if (negative) bits = 0U - bits;
    std::int32_t result = 0;
    std::memcpy(&result, &bits, sizeof result);
    return result;
  }
  // The negative side reaches one further: "-2147483648" is accepted, "2147483648" refused. The
  // sum and its negation stay in 64 bits until the final cast.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace qsomend
