// The record writer: every record is written as exactly four lines, broken in front of a
// field's "<" near a quarter of its length, then near a third and a half of what remains;
// lines 2 to 4 are indented by three spaces.
//
// Only text outside declared values is laid out: a run of spaces in front of a "<" collapses
// to one space and a line can start only at a "<", both outside values, so every value is
// written byte for byte.
#pragma once

#include <string>

#include "engine/tag_index.h"

namespace qsomend {

// Appends the four lines, each ending in CR LF, to out and empties recordText.
void WriteRecord(std::string& recordText, std::string& out);
// The same for a record text whose index is at hand; the text is left as it is.
void WriteRecord(std::string_view recordText, const TagIndex& index, std::string& out);

}  // namespace qsomend
