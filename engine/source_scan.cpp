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
    while (to - from >= 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(block, nul)) != 0) break;
      const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
      const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
      // An LF right after a CR ends no further line.
      const unsigned afterCr = ((crs << 1) | (previousCr_ ? 1U : 0U)) & 0xFFFFU;
      count_ += __builtin_popcount(crs) + __builtin_popcount(lfs & ~afterCr);
      previousCr_ = (crs & 0x8000U) != 0;
      const char last = from[15];
      open_ = last != '\r' && last != '\n';
      from += 16;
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

  [[nodiscard]] std::int64_t Total() const { return count_ + (open_ ? 1 : 0); }

 private:
  std::int64_t count_ = 0;
  bool previousCr_ = false;
  bool open_ = false;  // characters since the last line end
};

}  // namespace

SourceScan ScanSource(InputFile& file) {
  std::vector<char> buffer(1 << 18);
  LineCounter counter;
  bool counting = true;
  bool lookingForHeader = true;  // until "<eoh>" or a Ctrl-Z
  std::size_t matched = 0;       // bytes of "<eoh>" matched so far
  static constexpr char kHeaderEnd[] = "<eoh>";
  SourceScan scan;
  for (;;) {
    const std::size_t got = file.Read(buffer.data(), buffer.size());
    if (got == 0) break;
    const char* data = buffer.data();
    if (lookingForHeader) {
      for (std::size_t i = 0; i < got && lookingForHeader; ++i) {
        const char c = LowerChar(data[i]);
        if (c == '\x1a') {
          lookingForHeader = false;
        } else if (c == kHeaderEnd[matched]) {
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
