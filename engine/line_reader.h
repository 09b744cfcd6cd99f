// SPDX-License-Identifier: GPL-3.0-or-later
// Text-file lines as the logs and the settings file are read: a line ends at CR, at LF or at
// CR LF. A Ctrl-Z (26) followed by nothing but CR, LF, space, tab, NUL and more Ctrl-Z ends
// the input, as the DOS end-of-file mark it is; anywhere else it is an ordinary byte.
//
// A line comes in pieces, as far as it has been read, so that a line of any length costs no
// more memory than the buffer; each piece comes with whether it ends its line and how. The
// record loop reads the bytes themselves instead, and finds the line ends as it reads.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/file_system.h"

namespace qsomend {

class LineReader {
 public:
  // What one read asks of the file, unless told otherwise.
  static constexpr std::size_t kChunkSize = std::size_t{1} << 16;
  explicit LineReader(InputFile& file, std::size_t chunkSize = kChunkSize);

  // The next piece of the current line, up to its end or to the end of what is read so far;
  // valid until the next call. False at the end of the input.
  [[nodiscard]] bool ReadPiece(std::string_view& piece);
  // Whether the piece just read ends its line, and the bytes that ended it: "\r\n", "\r" or
  // "\n", or empty when the input ended the line.
  [[nodiscard]] bool LineEnded() const { return lineEnded_; }
  [[nodiscard]] std::string_view LineEnd() const { return lineEnd_; }
  // No character is left before the end of the input.
  [[nodiscard]] bool AtEnd();

  // A whole line without its end, for short texts (the settings file). At the end: empty.
  [[nodiscard]] std::string ReadLine();

  // The bytes read and not yet taken, up to the end of the input as far as it is known: a
  // Ctrl-Z that may yet turn out to end the input ends them. Valid until the next ReadMore.
  [[nodiscard]] std::string_view Buffered();
  void Take(std::size_t count) { begin_ += count; }
  // Gives back the memory of the bytes taken once they are a quarter of a buffer that a look
  // ahead grew large: what is kept moves to the front, and the buffer shrinks to it. A look
  // ahead is so let go as it is taken, at the cost of moving about 4 times its bytes. Ends
  // Buffered()'s view.
  void ReleaseTaken();
  // More bytes buffered, those not taken kept in front of them; false when no more come:
  // Buffered() then holds all that is left of the input.
  [[nodiscard]] bool ReadMore();
  // The last count bytes taken, or handed out as a piece and its line end, buffered again.
  void PutBack(std::size_t count) { begin_ -= count; }

 private:
  // Bytes from the C allocator, which can shrink a large block in place and give the memory
  // at its end back: a buffer copied to a smaller one would be held twice for a while.
  class Bytes {
   public:
    [[nodiscard]] char* data() const { return bytes_.get(); }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] char& operator[](std::size_t at) const { return bytes_.get()[at]; }
    // The first bytes up to the new size are kept; new ones are not set.
    void Resize(std::size_t size);

   private:
    struct Free {
      void operator()(char* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<char, Free> bytes_;
    std::size_t size_ = 0;
  };

  // Reads more after what is kept from begin_ on; false at the physical end.
  bool Fill();
  // Moves what is kept, from begin_ on, to the front.
  void MoveKeptToFront();
  // Offset from begin_ of the first CR, LF or Ctrl-Z at or after from; the end when none.
  [[nodiscard]] std::size_t FindBreak(std::size_t from);
  // Where the next of kBreaks[kind] stands at or after start (absolute); end_ when none.
  [[nodiscard]] std::size_t Next(std::size_t kind, std::size_t start);
  // Whether the Ctrl-Z at begin_ + offset ends the input (reading ahead as far as needed).
  bool EndsInput(std::size_t offset);

  InputFile& file_;
  std::size_t chunkSize_;
  Bytes buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool stopped_ = false;         // the end-of-file mark was met
  std::size_t ordinaryEnd_ = 0;  // a Ctrl-Z in front of this place is an ordinary byte
  // Where the next LF, CR and Ctrl-Z stand at or after the last search (end_: none), while
  // known; more bytes make them unknown.
  std::size_t next_[3] = {};
  bool known_[3] = {};
  bool lineEnded_ = false;
  std::string_view lineEnd_;
};

}  // namespace qsomend
