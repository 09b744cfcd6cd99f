#include "engine/tag_scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/text.h"

namespace qsomend {

bool StartsFieldTag(std::string_view text, std::size_t at) {
  FieldTag tag;
  return ParseFieldTag(text, at, tag) == TagParse::kTag;
}

std::size_t FindEndOfRecord(std::string_view text) { return FindEndTag(text, 0); }

std::size_t FindEndTag(std::string_view text, std::size_t from) {
  constexpr std::string_view kEnd = "<eor>";
  const char* data = text.data();
  std::size_t i = from;
#if defined(__SSE2__)
  // A "<" followed by "e" or "E" marks a place worth a closer look.
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i e = _mm_set1_epi8('e');
  const __m128i fold = _mm_set1_epi8(0x20);
  while (i + 17 <= text.size()) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(here, lt), _mm_cmpeq_epi8(_mm_or_si128(next, fold), e))));
    while (mask != 0) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (StartsWithNoCase(text, at, kEnd)) return at;
      mask &= mask - 1;
    }
    i += 16;
  }
#endif
  for (; i + kEnd.size() <= text.size(); ++i) {
    if (data[i] == '<' && StartsWithNoCase(text, i, kEnd)) return i;
  }
  return std::string_view::npos;
}

}  // namespace qsomend
