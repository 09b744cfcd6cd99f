// Text-file lines as the logs and the settings file are read: a line ends at CR, at LF or at
// CR LF; the character Ctrl-Z (26) ends the input; reading at the end yields an empty line.
// Each line comes with the bytes that ended it, so a caller can keep them where they matter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_system.h"

namespace qsomend {

class LineReader {
 public:
  explicit LineReader(InputFile& file, std::size_t chunkSize = 1 << 18);

  // The next line without its end; valid until the next call. At the end: an empty line.
  [[nodiscard]] std::string_view ReadLine();
  // The bytes that ended the line just read: "\r\n", "\r", "\n", or empty at the end.
  [[nodiscard]] std::string_view LineEnd() const { return lineEnd_; }
  // No character left, or the next one is Ctrl-Z. May refill the buffer: a line returned
  // before is no longer valid afterwards.
  [[nodiscard]] bool AtEnd();
  // Bytes consumed so far (lines and their ends).
  [[nodiscard]] std::uint64_t Consumed() const { return consumed_; }

 private:
  bool Fill();  // false at the physical end

  InputFile& file_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool stopped_ = false;  // a Ctrl-Z was met
  std::string carry_;
  std::string_view lineEnd_;
  std::uint64_t consumed_ = 0;
};

// Returns a pointer to the first CR, LF or Ctrl-Z in [from, to), or to.
[[nodiscard]] const char* FindLineBreak(const char* from, const char* to);

}  // namespace qsomend
