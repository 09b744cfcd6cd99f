// One pass over the source before the conversion: the progress maximum and whether the header
// ends at all.
#pragma once

#include <cstdint>

#include "engine/file_system.h"

namespace qsomend {

struct SourceScan {
  // Lines as a whole-file line list counts them: CR, LF and CR LF end a line, a last line
  // without an end counts, and a NUL ends the text.
  std::int64_t lineCount = 0;
  // "<eoh>", in any case, stands in front of the end of the input (a Ctrl-Z is an ordinary
  // byte unless it closes the file).
  bool hasHeaderEnd = false;
};

// Without countLines the scan stops where the header ends, and lineCount stays 0.
[[nodiscard]] SourceScan ScanSource(InputFile& file, bool countLines = true);

}  // namespace qsomend
