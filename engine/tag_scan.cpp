/*
 * Finds "<" and "<eor>" in record text, sixteen bytes at a time where SSE2 is available and byte
 * by byte for the rest. The counting and "<eor>" searches look at raw bytes and do not skip
 * declared values, so an "<eor>" inside a value is found too. StartsFieldTag alone goes through
 * ParseFieldTag. No state is kept between calls.
 */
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

std::size_t FindEndOfRecord(std::string_view text) {
  return FindEndTag(text, 0);
}

std::size_t CountLt(std::string_view text) {
  std::size_t count = 0;
  std::size_t i = 0;
  const char* data = text.data();
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<');
  while (i + 16 <= text.size()) {
    // Each lane counts up to 255 before the lanes are added up.
    __m128i lanes = _mm_setzero_si128();
    for (int round = 0; round < 255 && i + 16 <= text.size(); ++round, i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      // A matching byte compares as 0xFF, which is -1, so subtracting it adds one to its lane.
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block, lt));
    }
    // Each half's eight lanes are summed separately, to at most 8 * 255 = 2040, so the low 16 bits
    // of each half hold its whole sum.
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
  }
#endif
  for (; i < text.size(); ++i) count += data[i] == '<' ? 1 : 0;
  return count;
}

std::size_t FindEndTag(std::string_view text, std::size_t from) {
  constexpr std::string_view kEnd = "<eor>";
  const char* data = text.data();
  std::size_t i = from;
#if defined(__SSE2__)
  // A "<" followed by "e" or "E" marks a place worth a closer look.
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i e = _mm_set1_epi8('e');
  const __m128i fold = _mm_set1_epi8(0x20);
  // Seventeen bytes, since next reads one byte beyond here.
  while (i + 17 <= text.size()) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(here, lt), _mm_cmpeq_epi8(_mm_or_si128(next, fold), e))));
    while (mask != 0) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (StartsWithNoCase(text, at, kEnd)) return at;
      // Clears the lowest set bit, so candidates are tried in text order and the first hit is the
      // earliest.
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
