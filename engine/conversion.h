// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion object: the texts that the record transformations share, owned by the
// caller. BandText lives as long as the object, so a record without a band field is
// converted with the band of the last record that had one, also from an earlier run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/record.h"

namespace qsomend {

// What the operator step needs of the window or the command line, read-only.
struct OperatorSettings {
  bool UseOperatorField = true;
  bool UseDefaultOperator = true;
  std::vector<std::string> Operators;  // in list order
  std::string DefaultOperator;         // empty: none
};

// How many places of fields left as they stood a run lists; the rest are only counted.
inline constexpr std::size_t kListedPlaces = 5;

// What one run did, for the summary line and the closing box's details.
struct RunCounts {
  bool noHeader = false;        // the source had none: its records began at its first "<"
  std::uint64_t records = 0;    // records written, converted or not
  std::uint64_t frequency = 0;  // fields added, by kind
  std::uint64_t qslVia = 0;
  std::uint64_t operators = 0;
  std::uint64_t names = 0;
  std::uint64_t qths = 0;
  std::uint64_t modes = 0;
  std::uint64_t passedThrough = 0;  // records written as they stood: a value ran into "<eor>"
  bool unterminatedCopied = false;  // a last record without "<eor>" was copied unconverted
  // Fields left as they stood because a step could not use their length, and where the first
  // kListedPlaces of them stand: "line 1234: comment length '5:S'".
  std::uint64_t unusableLengths = 0;
  std::vector<std::string> unusablePlaces;
};

// A field of the record being converted that a step left as it stood: its length could not be
// used. Listed in the order the fields stood in the record.
struct UnusableLength {
  std::size_t at = 0;       // its "<", 0-based, in the record text as the record came
  std::int64_t line = 0;    // the source line its "<" stands on
  std::string description;  // "comment length '5:S'"
};

// What a conversion did to one record, for the change report.
enum class Change {
  kFrequencyAdded,
  kQslViaAdded,
  kOperatorFromComment,
  kDefaultOperator,
  kNameFromNotes,
  kQthFromNotes,
  kModeChanged,
  kCommentRewritten,
  kCommentRemoved,
  kCopiedUnconverted,
  kLeftAsItStood,
};

struct RecordChange {
  Change what;
  std::string value;  // the value added, the new comment, the old mode, or why
};

class Conversion {
 public:
  Record RecordText;
  std::string BandText;
  std::string CommentText;
  std::string WorkText;
  RunCounts Counts;
  std::vector<UnusableLength> Unusable;  // of the record being converted
  // The record's changes, noted only when asked for (a change report).
  bool NoteChanges = false;
  std::vector<RecordChange> Changes;
  // The notes value, held apart from the record while the notes step changes it; kept from
  // record to record for its memory.
  std::string NotesValue;

  void Note(Change what, std::string_view value) {
    if (NoteChanges) Keep(what, value);
  }

 private:
  // Out of line: most runs note nothing, and the test is all they need of Note.
  [[gnu::noinline]] void Keep(Change what, std::string_view value) {
    Changes.push_back({what, std::string(value)});
  }
};

}  // namespace qsomend
