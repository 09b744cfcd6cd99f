#include "engine/text.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/error.h"

namespace qsomend {
namespace {

std::int64_t Size(std::string_view text) {
  return static_cast<std::int64_t>(text.size());
}

}  // namespace

std::int64_t SearchNoCase(std::string_view lowerPattern, std::string_view text) {
  if (lowerPattern.empty() || text.empty() || lowerPattern.size() > text.size()) return 0;
  const char first = lowerPattern[0];
  // Setting bit 5 turns A-Z into a-z; the few other bytes it lets through are checked whole.
  // A first character that is no letter is compared as it stands.
  const char fold = first >= 'a' && first <= 'z' ? 0x20 : 0;
  const std::size_t last = text.size() - lowerPattern.size();
  const char* data = text.data();
  std::size_t i = 0;
#if defined(__SSE2__)
  // The steps search short comments for a few words: sixteen places at a time keeps the
  // byte-by-byte branches, which the comments' varied letters make hard to predict, out.
  const __m128i want = _mm_set1_epi8(first);
  const __m128i folding = _mm_set1_epi8(fold);
  for (; i + 16 <= text.size() && i <= last; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    auto hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(block, folding), want)));
    while (hits != 0) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(hits));
      if (at > last) return 0;
      if (StartsWithNoCase(text, at, lowerPattern)) return static_cast<std::int64_t>(at) + 1;
      hits &= hits - 1;
    }
  }
#endif
  for (; i <= last; ++i) {
    if ((data[i] | fold) != first) continue;
    if (StartsWithNoCase(text, i, lowerPattern)) return static_cast<std::int64_t>(i) + 1;
  }
  return 0;
}

void Delete(std::string& text, std::int64_t start, std::int64_t count) {
  if (start < 1 || start > Size(text) || count <= 0) return;
  text.erase(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

void Insert(std::string_view piece, std::string& text, std::int64_t at) {
  if (piece.empty()) return;
  if (at < 1) at = 1;
  if (at > Size(text) + 1) at = Size(text) + 1;
  text.insert(static_cast<std::size_t>(at - 1), piece);
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerChar(c);
  return result;
}

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string NumberText(std::int64_t value) {
  return std::to_string(value);
}

std::int32_t ConvertNumber(std::string_view text) {
  if (const auto value = TryConvertNumber(text)) return *value;
  throw Error("'" + std::string(text) + "' is not a valid integer value");
}

std::optional<std::int32_t> TryConvertNumber(std::string_view text) {
  // Field lengths are a digit or two: read those straight away.
  if (!text.empty() && text.size() <= 9) {
    std::int32_t value = 0;
    std::size_t i = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
    if (i == text.size()) return value;
  }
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
  if (i >= text.size()) return std::nullopt;
  if (hex) {
    // Up to 32 bits are taken and read as a signed value, so "$FFFFFFFF" is -1.
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      unsigned digit = 0;
      if (c >= '0' && c <= '9') {
        digit = static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<unsigned>(c - 'A' + 10);
      } else {
        return std::nullopt;
      }
      value = value * 16 + digit;
      if (value > 0xFFFFFFFFULL) return std::nullopt;
    }
    auto bits = static_cast<std::uint32_t>(value);
    if (negative) bits = 0U - bits;
    std::int32_t result = 0;
    std::memcpy(&result, &bits, sizeof result);
    return result;
  }
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace qsomend
