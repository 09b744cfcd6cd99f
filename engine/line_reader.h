// Text-file lines as the logs and the settings file are read: a line ends at CR, at LF or at
// CR LF; reading at the end yields an empty line. A Ctrl-Z (26) ends the input only as the DOS
// end-of-file mark, where nothing but CR, LF, space, tab, NUL and more Ctrl-Z follows it up to
// the physical end; anywhere else it is an ordinary byte of its line.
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
  // No character left, or the next one is the Ctrl-Z that ends the input. May refill the
  // buffer: a line returned before is no longer valid afterwards.
  [[nodiscard]] bool AtEnd();
  // Bytes consumed so far (lines and their ends): the offset of the next byte.
  [[nodiscard]] std::uint64_t Consumed() const { return consumed_; }

 private:
  bool Fill();  // false at the physical end
  // Reads more behind the bytes from begin_ on, keeping them; false at the physical end.
  bool ReadMore();
  // Whether the Ctrl-Z at begin_ + at ends the input. A pipe cannot be read twice, so what the
  // look ahead reads stays in the buffer; it is no more than that text becomes anyway.
  bool EndsInput(std::size_t at);

  InputFile& file_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool stopped_ = false;          // the Ctrl-Z that ends the input was met
  std::uint64_t plainUntil_ = 0;  // every Ctrl-Z in front of this offset is an ordinary byte
  std::string carry_;
  std::string_view lineEnd_;
  std::uint64_t consumed_ = 0;
};

// Returns a pointer to the first CR, LF or Ctrl-Z in [from, to), or to.
[[nodiscard]] const char* FindLineBreak(const char* from, const char* to);

}  // namespace qsomend
