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
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qsomend {

// Declared lengths beyond any real text are held at this value.
inline constexpr std::uint64_t kHugeLength = std::uint64_t{1} << 60;
// A longer run of name and length characters is no tag.
inline constexpr std::size_t kLongestTag = std::size_t{1} << 30;

struct FieldTag {
  std::size_t length = 0;         // bytes from "<" to ">" inclusive
  std::uint64_t valueLength = 0;  // DIGITS, at most kHugeLength
};

enum class TagParse { kTag, kNotTag, kIncomplete };

// Parses a field tag at text[at], which is a "<". kIncomplete when the text ends before the
// tag could be told apart from other text.
[[nodiscard]] inline TagParse ParseFieldTag(std::string_view text, std::size_t at, FieldTag& tag);

// Position of the next "<" at or after from; npos when none. Tags stand close together, so a
// short look comes first.
[[nodiscard]] inline std::size_t FindLt(std::string_view text, std::size_t from) {
  const std::size_t quick = from + 32 < text.size() ? from + 32 : text.size();
  for (; from < quick; ++from) {
    if (text[from] == '<') return from;
  }
  if (from >= text.size()) return std::string_view::npos;
  const void* hit = std::memchr(text.data() + from, '<', text.size() - from);
  return hit == nullptr ? std::string_view::npos
                        : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
}

// True when a well-formed field tag starts at text[at]; text that ends too early is no tag.
[[nodiscard]] bool StartsFieldTag(std::string_view text, std::size_t at);

// Visits every "<" outside declared values, in order: visit(position, tag) with tag null for a
// "<" that starts no field tag. visit returns false to stop. Returns the position where the
// scan stopped, or text.size().
template <class Visit>
std::size_t ForEachOutsideLt(std::string_view text, Visit&& visit);

// A record text's first "<eor>", in any case; npos when none.
[[nodiscard]] std::size_t FindEndOfRecord(std::string_view text);
// How many "<" the text holds.
[[nodiscard]] std::size_t CountLt(std::string_view text);
// The first "<eor>", in any case, at or after from; npos when none.
[[nodiscard]] std::size_t FindEndTag(std::string_view text, std::size_t from);

namespace detail {

// Letters, digits and "_".
inline constexpr struct NameChars {
  bool is[256] = {};
  constexpr NameChars() {
    for (int c = 'a'; c <= 'z'; ++c) is[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) is[c] = true;
    for (int c = '0'; c <= '9'; ++c) is[c] = true;
    is[static_cast<unsigned char>('_')] = true;
  }
} kNameChars;

#if defined(__SSE2__)
// Bit i set where byte i of block is a digit.
inline unsigned DigitMask(__m128i block) {
  // Ranges of bytes are compared as signed bytes shifted to the bottom of the range.
  const __m128i toDigits = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
  const __m128i digitLimit = _mm_set1_epi8(static_cast<char>(0x80 + 10));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmplt_epi8(_mm_add_epi8(block, toDigits), digitLimit)));
}

// Bit i set where byte i of block is a letter, a digit or "_".
inline unsigned NameMask(__m128i block) {
  const __m128i fold = _mm_set1_epi8(0x20);
  const __m128i toLetters = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
  const __m128i letterLimit = _mm_set1_epi8(static_cast<char>(0x80 + 26));
  const __m128i letter =
      _mm_cmplt_epi8(_mm_add_epi8(_mm_or_si128(block, fold), toLetters), letterLimit);
  const __m128i underscore = _mm_cmpeq_epi8(block, _mm_set1_epi8('_'));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letter, underscore))) |
         DigitMask(block);
}
#endif

// First position at or after i whose byte is no name character; size when there is none.
inline std::size_t SkipNameChars(const char* data, std::size_t i, std::size_t size) {
#if defined(__SSE2__)
  // Every field of every record has a name: sixteen bytes at once.
  while (i + 16 <= size) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const auto other = ~NameMask(block) & 0xFFFFU;
    if (other != 0) return i + static_cast<std::size_t>(__builtin_ctz(other));
    i += 16;
  }
#endif
  while (i < size && kNameChars.is[static_cast<unsigned char>(data[i])]) ++i;
  return i;
}

}  // namespace detail

// Always inline: the scan calls it for every tag, and its constants then stay in registers.
[[gnu::always_inline]] inline TagParse ParseFieldTag(std::string_view text, std::size_t at,
                                                     FieldTag& tag) {
  const std::size_t size = text.size();
  const char* data = text.data();
#if defined(__SSE2__)
  // Nearly every tag is "<NAME:DIGITS>" within sixteen bytes: read it from one load. Anything
  // else, or a text ending closer than that, takes the byte by byte reading below.
  if (size - at >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const unsigned digits = detail::DigitMask(block);
    const unsigned notName = ~detail::NameMask(block) & 0xFFFEU;
    const auto colon =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(':'))));
    const auto close =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('>'))));
    if (notName != 0) {
      const auto c = static_cast<unsigned>(__builtin_ctz(notName));  // ends the name
      if (c == 1 || ((colon >> c) & 1U) == 0) return TagParse::kNotTag;
      const unsigned notDigit = ~digits & 0xFFFFU & ~((2U << c) - 1);
      if (notDigit != 0) {
        const auto d = static_cast<unsigned>(__builtin_ctz(notDigit));  // ends the digits
        if (d == c + 1) return TagParse::kNotTag;
        if (((close >> d) & 1U) != 0) {
          // At most fourteen digits: no clamp needed.
          std::uint64_t length = 0;
          for (unsigned k = c + 1; k < d; ++k) {
            length = length * 10 + static_cast<std::uint64_t>(data[at + k] - '0');
          }
          tag.length = d + 1;
          tag.valueLength = length;
          return TagParse::kTag;
        }
      }
    }
  }
#endif
  std::size_t i = detail::SkipNameChars(data, at + 1, size);
  if (i == size) return TagParse::kIncomplete;
  if (i == at + 1 || data[i] != ':') return TagParse::kNotTag;
  ++i;
  const std::size_t digitsStart = i;
  std::uint64_t length = 0;
  while (i < size && static_cast<unsigned char>(data[i] - '0') < 10) {
    length = length * 10 + static_cast<std::uint64_t>(data[i] - '0');
    if (length > kHugeLength) length = kHugeLength;
    ++i;
  }
  if (i == size) return TagParse::kIncomplete;
  if (i == digitsStart) return TagParse::kNotTag;
  if (data[i] == ':') {
    if (i + 1 >= size) return TagParse::kIncomplete;
    const char type = data[i + 1];
    if (!((type >= 'a' && type <= 'z') || (type >= 'A' && type <= 'Z'))) return TagParse::kNotTag;
    if (i + 2 >= size) return TagParse::kIncomplete;
    if (data[i + 2] != '>') return TagParse::kNotTag;
    i += 2;
  } else if (data[i] != '>') {
    return TagParse::kNotTag;
  }
  // No tag is that long; the limit keeps a tag's length in 32 bits.
  if (i + 1 - at > kLongestTag) return TagParse::kNotTag;
  tag.length = i + 1 - at;
  tag.valueLength = length;
  return TagParse::kTag;
}

template <class Visit>
std::size_t ForEachOutsideLt(std::string_view text, Visit&& visit) {
  std::size_t at = 0;
  while (at < text.size()) {
    at = FindLt(text, at);
    if (at == std::string_view::npos) break;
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
