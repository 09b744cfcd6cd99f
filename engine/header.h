// SPDX-License-Identifier: GPL-3.0-or-later
// The source's header: whether the log has one, and where its line breaks fall.
//
// A log without "<eoh>" whose first byte other than a UTF-8 byte-order mark, spaces, tabs and
// line ends is "<" has no header (ADIF's own rule: a file that starts with "<" has none); its
// records begin at that "<". Telling needs the source read ahead only up to its first "<eoh>"
// or "<eor>", so memory follows the header or the first record, never the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_reader.h"

namespace qsomend {

// The source's line pieces, as LineReader hands them out, after a look ahead that tells
// whether the log has a header: the pieces read ahead are handed out again first.
class SourcePieces {
 public:
  explicit SourcePieces(LineReader& reader) : reader_(reader) {}

  [[nodiscard]] bool ReadPiece(std::string_view& piece) {
    if (next_ < held_.size()) return Replay(piece);
    if (!held_.empty()) Drop();
    const bool read = reader_.ReadPiece(piece);
    lineEnded_ = reader_.LineEnded();
    lineEnd_ = reader_.LineEnd();
    return read;
  }
  [[nodiscard]] bool LineEnded() const { return lineEnded_; }
  [[nodiscard]] std::string_view LineEnd() const { return lineEnd_; }

  // Reads ahead, before any piece is taken. True when the log has a header, or has no
  // "<eoh>" and does not start with "<" (a log to refuse): the pieces then start at the
  // start. False for a log without a header: the pieces then start at its first "<", the
  // lines in front of it passed over. A log that starts with "<" and has its first "<eor>"
  // before any "<eoh>" is taken as one without a header: a later "<eoh>" is text of a record.
  [[nodiscard]] bool HasHeader();
  // The whole lines passed over in front of the first "<" of a log without a header.
  [[nodiscard]] std::int64_t LinesPassed() const { return linesPassed_; }

 private:
  struct Held {
    std::size_t begin;  // in bytes_
    std::size_t size;
    bool lineEnded;
    std::string_view lineEnd;
  };

  bool Replay(std::string_view& piece);
  void Drop();
  // Replays from entry first, offset bytes into it.
  void ReplayFrom(std::size_t first, std::size_t offset) {
    next_ = first;
    skip_ = offset;
  }

  LineReader& reader_;
  bool lineEnded_ = false;
  std::string_view lineEnd_;
  std::string bytes_;  // the pieces read ahead, each followed by its line end's bytes
  std::vector<Held> held_;
  std::size_t next_ = 0;  // the next held piece to hand out
  std::size_t skip_ = 0;  // bytes of it passed over
  std::int64_t linesPassed_ = 0;
};

// Follows the fields of header text as it is copied, to tell whether a line break falls inside
// a declared value, where it is part of the value and keeps its bytes. A field tag is read as
// a record's is; a line break outside values counts as a space, as in a record.
class HeaderValues {
 public:
  // Bytes of a line, in order.
  void Feed(std::string_view bytes);
  // The line's end (empty when the input ended it): whether it falls inside a value.
  [[nodiscard]] bool LineBreak(std::string_view lineEnd);

 private:
  std::uint64_t owed_ = 0;  // value bytes still to come
  std::string tag_;         // a "<" and what follows, until it reads as a tag or as none
};

}  // namespace qsomend
