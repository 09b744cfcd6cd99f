// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/source_scan.h"

#include <cstring>
#include <vector>

namespace qsomend {
namespace {

const char* Find(const char* from, const char* to, char c) {
  return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
}

class LineCounter {
 public:
  // Counts [from, to); false once a NUL has ended the text. Every CR ends a line, and every
  // LF that does not follow a CR.
  bool Feed(const char* from, const char* to) {
    const char* nul = Find(from, to, '\0');
    const char* end = nul != nullptr ? nul : to;
    if (from == end) return nul == nullptr;
    for (const char* cr = Find(from, end, '\r'); cr != nullptr; cr = Find(cr + 1, end, '\r')) {
      ++count_;
    }
    for (const char* lf = Find(from, end, '\n'); lf != nullptr; lf = Find(lf + 1, end, '\n')) {
      if (!(lf == from ? previousCr_ : lf[-1] == '\r')) ++count_;
    }
    previousCr_ = end[-1] == '\r';
    open_ = end[-1] != '\r' && end[-1] != '\n';
    return nul == nullptr;
  }

  [[nodiscard]] std::int64_t Total() const { return count_ + (open_ ? 1 : 0); }

 private:
  std::int64_t count_ = 0;
  bool previousCr_ = false;
  bool open_ = false;  // characters since the last line end
};

}  // namespace

std::int64_t CountLines(InputFile& file) {
  std::vector<char> buffer(1 << 18);
  LineCounter counter;
  for (;;) {
    const std::size_t got = file.Read(buffer.data(), buffer.size());
    if (got == 0 || !counter.Feed(buffer.data(), buffer.data() + got)) break;
  }
  return counter.Total();
}

}  // namespace qsomend
