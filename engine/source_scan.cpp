#include "engine/source_scan.h"

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/text.h"

namespace qsomend {
namespace {

class LineCounter {
 public:
  // Counts [from, to); false once a NUL has ended the text.
  bool Feed(const char* from, const char* to) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    // Line ends = CRs + LFs - LFs right after a CR, summed per byte lane; a lane holds at
    // most 255 before it is added up.
    while (to - from >= 16) {
      __m128i ends = _mm_setzero_si128();
      int blocks = 0;
      bool stop = false;
      for (; blocks < 255 && to - from >= 16; ++blocks, from += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(block, nul)) != 0) {
          stop = true;
          break;
        }
        const __m128i isCr = _mm_cmpeq_epi8(block, cr);
        const __m128i isLf = _mm_cmpeq_epi8(block, lf);
        // Each lane's byte before it: the block shifted by one, the last CR of the block
        // before coming in at lane 0.
        const __m128i before =
            _mm_or_si128(_mm_slli_si128(isCr, 1), _mm_cvtsi32_si128(previousCr_ ? 0xFF : 0));
        const __m128i ending = _mm_or_si128(isCr, _mm_andnot_si128(before, isLf));
        ends = _mm_sub_epi8(ends, ending);
        previousCr_ = from[15] == '\r';
        open_ = from[15] != '\r' && from[15] != '\n';
      }
      const __m128i sums = _mm_sad_epu8(ends, _mm_setzero_si128());
      count_ += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
      if (stop) break;
    }
#endif
    for (; from < to; ++from) {
      const char c = *from;
      if (c == '\0') return false;
      if (c == '\r') {
        ++count_;
        previousCr_ = true;
        open_ = false;
      } else if (c == '\n') {
        if (!previousCr_) ++count_;
        previousCr_ = false;
        open_ = false;
      } else {
        previousCr_ = false;
        open_ = true;
      }
    }
    return true;
  }

  [[nodiscard]] std::int64_t Total() const {
    return count_ + (open_ ? 1 : 0);
  }

 private:
  std::int64_t count_ = 0;
  bool previousCr_ = false;
  bool open_ = false;  // characters since the last line end
};

}  // namespace

SourceScan ScanSource(InputFile& file, bool countLines) {
  std::vector<char> buffer(1 << 18);
  LineCounter counter;
  bool counting = countLines;
  bool lookingForHeader = true;  // until "<eoh>"
  std::size_t matched = 0;       // bytes of "<eoh>" matched so far
  static constexpr char kHeaderEnd[] = "<eoh>";
  SourceScan scan;
  for (;;) {
    const std::size_t got = file.Read(buffer.data(), buffer.size());
    if (got == 0) break;
    const char* data = buffer.data();
    if (lookingForHeader) {
      for (std::size_t i = 0; i < got && lookingForHeader; ++i) {
        // A Ctrl-Z is an ordinary byte here: the one that ends the input is followed by
        // nothing but blanks and line ends, so no "<eoh>" stands behind it.
        const char c = LowerChar(data[i]);
        if (c == kHeaderEnd[matched]) {
          if (++matched == 5) {
            scan.hasHeaderEnd = true;
            lookingForHeader = false;
          }
        } else {
          matched = c == '<' ? 1 : 0;
        }
      }
    }
    if (counting) counting = counter.Feed(data, data + got);
    if (!counting && !lookingForHeader) break;
  }
  scan.lineCount = counter.Total();
  return scan;
}

}  // namespace qsomend
