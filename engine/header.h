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

// Reads ahead, taking nothing, to tell whether the log has a header: true when it has one, or
// has no "<eoh>" and does not start with "<" (a log to refuse). False for a log without a
// header: the lines in front of its first "<" are then taken, and linesPassed counts them. A
// log that starts with "<" and has its first "<eor>" before any "<eoh>" is taken as one
// without a header: a later "<eoh>" is text of a record.
[[nodiscard]] bool HasHeader(LineReader& reader, std::int64_t& linesPassed);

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
