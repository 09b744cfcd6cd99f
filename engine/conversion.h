// The conversion object: the texts that the record transformations share, owned by the
// caller. BandText lives as long as the object, so a record without a band field is
// converted with the band of the last record that had one, also from an earlier run.
#pragma once

#include <cstdint>
#include <string>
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

// What one run did, for the summary line and the closing box's details.
struct RunCounts {
  std::uint64_t records = 0;    // records written, converted or not
  std::uint64_t frequency = 0;  // fields added, by kind
  std::uint64_t qslVia = 0;
  std::uint64_t operators = 0;
  std::uint64_t names = 0;
  std::uint64_t qths = 0;
  std::uint64_t modes = 0;
  std::uint64_t passedThrough = 0;  // records written as they stood: a value ran into "<eor>"
  bool unterminatedCopied = false;  // a last record without "<eor>" was copied unconverted
  // Fields left as they stood because their length could not be used, and where the first few
  // stand ("line 12: comment length '5:S'").
  std::uint64_t unusableLengths = 0;
  std::vector<std::string> unusableLengthPlaces;
};

class Conversion {
 public:
  Record RecordText;
  std::string BandText;
  std::string CommentText;
  std::string WorkText;
  RunCounts Counts;
};

}  // namespace qsomend
