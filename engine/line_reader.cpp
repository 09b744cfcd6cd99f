#include "engine/line_reader.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qsomend {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1a';

inline bool IsBreak(char c) {
  return c == kCr || c == kLf || c == kCtrlZ;
}

// What may follow the Ctrl-Z that closes a file: line ends, blanks, NULs, more Ctrl-Z.
inline bool IsTrailing(char c) {
  return c == kCr || c == kLf || c == ' ' || c == '\t' || c == '\0' || c == kCtrlZ;
}

}  // namespace

const char* FindLineBreak(const char* from, const char* to) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCr);
  const __m128i lf = _mm_set1_epi8(kLf);
  const __m128i sub = _mm_set1_epi8(kCtrlZ);
  while (to - from >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)),
                     _mm_cmpeq_epi8(block, sub));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return from + __builtin_ctz(static_cast<unsigned>(mask));
    from += 16;
  }
#endif
  while (from < to && !IsBreak(*from)) ++from;
  return from;
}

LineReader::LineReader(InputFile& file, std::size_t chunkSize)
    : file_(file), buffer_(chunkSize < 16 ? 16 : chunkSize) {}

bool LineReader::Fill() {
  if (eof_) return false;
  begin_ = 0;
  end_ = file_.Read(buffer_.data(), buffer_.size());
  if (end_ == 0) eof_ = true;
  return end_ != 0;
}

bool LineReader::ReadMore() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  const std::size_t got = file_.Read(buffer_.data() + end_, buffer_.size() - end_);
  if (got == 0) {
    eof_ = true;
    return false;
  }
  end_ += got;
  return true;
}

bool LineReader::EndsInput(std::size_t at) {
  // A look ahead that met other text already answers for every Ctrl-Z in front of that text:
  // a long run of them is looked through once.
  if (consumed_ + at < plainUntil_) return false;
  std::size_t i = at + 1;
  for (;;) {
    for (; begin_ + i < end_; ++i) {
      if (!IsTrailing(buffer_[begin_ + i])) {
        plainUntil_ = consumed_ + i;
        return false;
      }
    }
    if (!ReadMore()) return true;
  }
}

bool LineReader::AtEnd() {
  if (stopped_) return true;
  if (begin_ == end_ && !Fill()) return true;
  if (buffer_[begin_] == kCtrlZ && EndsInput(0)) stopped_ = true;
  return stopped_;
}

std::string_view LineReader::ReadLine() {
  lineEnd_ = {};
  if (AtEnd()) return {};
  carry_.clear();
  bool carried = false;
  std::size_t from = 0;  // bytes after begin_ already known to belong to the line
  std::string_view line;
  for (;;) {
    const char* start = buffer_.data() + begin_;
    const char* hit = FindLineBreak(start + from, buffer_.data() + end_);
    auto length = static_cast<std::size_t>(hit - start);
    if (begin_ + length < end_ && *hit == kCtrlZ) {
      // Only the Ctrl-Z that closes the file ends the input; any other is part of the line.
      const bool ends = EndsInput(length);  // may move the buffer's bytes
      if (!ends) {
        from = length + 1;
        continue;
      }
      start = buffer_.data() + begin_;
      hit = start + length;
    }
    if (begin_ + length == end_) {
      // The line goes on in the next chunk.
      carry_.append(start, length);
      carried = true;
      consumed_ += length;
      begin_ = end_;
      from = 0;
      if (!Fill()) {
        return carry_;
      }
      continue;
    }
    if (carried) {
      carry_.append(start, length);
      line = carry_;
    } else {
      line = std::string_view(start, length);
    }
    begin_ += length;
    consumed_ += length;
    if (*hit == kCtrlZ) {
      stopped_ = true;
      return line;
    }
    ++begin_;
    ++consumed_;
    if (*hit == kLf) {
      lineEnd_ = "\n";
      return line;
    }
    // A CR; an LF right after it belongs to the same line end, also across chunks.
    if (begin_ == end_) {
      if (!carried) {
        carry_.assign(line);
        line = carry_;
      }
      if (!Fill()) {
        lineEnd_ = "\r";
        return line;
      }
    }
    if (buffer_[begin_] == kLf) {
      ++begin_;
      ++consumed_;
      lineEnd_ = "\r\n";
    } else {
      lineEnd_ = "\r";
    }
    return line;
  }
}

}  // namespace qsomend
