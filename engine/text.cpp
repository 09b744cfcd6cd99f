#include "engine/text.h"

#include <cstring>

#include "engine/error.h"

namespace qsomend {
namespace {

std::int64_t Size(std::string_view text) { return static_cast<std::int64_t>(text.size()); }

}  // namespace

std::int64_t SearchNoCase(std::string_view lowerPattern, std::string_view text) {
  if (lowerPattern.empty() || text.empty() || lowerPattern.size() > text.size()) return 0;
  const char first = lowerPattern[0];
  const bool firstIsLetter = first >= 'a' && first <= 'z';
  if (!firstIsLetter) {
    // Tags start with "<", which has no case: let memchr find the candidates.
    const std::size_t last = text.size() - lowerPattern.size();
    for (std::size_t i = 0; i <= last;) {
      const void* hit = std::memchr(text.data() + i, first, last + 1 - i);
      if (hit == nullptr) return 0;
      i = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
      if (StartsWithNoCase(text, i, lowerPattern)) return static_cast<std::int64_t>(i) + 1;
      ++i;
    }
    return 0;
  }
  // Setting bit 5 turns A-Z into a-z; the few other bytes it lets through are checked whole.
  const std::size_t last = text.size() - lowerPattern.size();
  const char* data = text.data();
  for (std::size_t i = 0; i <= last; ++i) {
    if ((data[i] | 0x20) != first) continue;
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

std::string NumberText(std::int64_t value) { return std::to_string(value); }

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
