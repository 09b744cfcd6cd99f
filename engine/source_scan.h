// SPDX-License-Identifier: GPL-3.0-or-later
// The progress maximum: the source's lines, counted ahead of the conversion.
#pragma once

#include <cstdint>

#include "engine/file_system.h"

namespace qsomend {

// Lines as a whole-file line list counts them: CR, LF and CR LF end a line, a last line
// without an end counts, and a NUL ends the text.
[[nodiscard]] std::int64_t CountLines(InputFile& file);

}  // namespace qsomend
