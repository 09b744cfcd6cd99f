// SPDX-License-Identifier: GPL-3.0-or-later
// The per-record transformations, run in this order on every sound record: ProcessComment
// (which runs ExtractFrequency, ExtractQslManager and AddOperatorFields), ProcessNotes,
// ProcessMode. Each edits conversion.RecordText in place. A field whose length cannot be read
// is left as it stands, as if the record had none, and noted in the counts.
#pragma once

#include <cstdint>

#include "engine/conversion.h"

namespace qsomend {

void ProcessComment(Conversion& conversion, const OperatorSettings& settings);
void ExtractFrequency(Conversion& conversion);
void ExtractQslManager(Conversion& conversion);
void AddOperatorFields(Conversion& conversion, const OperatorSettings& settings);
void ProcessNotes(Conversion& conversion);
// How PSK and PSK3 are written: "<mode:5>PSK31 ", or ADIF 3's "<mode:3>PSK <submode:5>PSK31 ".
enum class ModeForm { kPsk31, kAdif3 };
void ProcessMode(Conversion& conversion, ModeForm form = ModeForm::kPsk31);

// Steps of ExtractFrequency, on WorkText and CommentText.
void NormalizeSeparator(Conversion& conversion);
void CheckFrequencyDigits(Conversion& conversion);
void RemoveFrequencyFromComment(Conversion& conversion, std::size_t mhzDigits);

// Notes the field in the counts as left where it stands: its length cannot be used.
void NoteUnusableLength(Conversion& conversion, const Field& field);

// Reads the length of the field; when it cannot be used, notes the field in the counts as left
// where it stands and gives nothing.
[[nodiscard]] inline std::optional<FieldLength> ReadUsableLength(Conversion& conversion,
                                                                 const Field& field,
                                                                 LengthForm form) {
  if (auto length = conversion.RecordText.ReadFieldLength(field, form)) return length;
  NoteUnusableLength(conversion, field);
  return std::nullopt;
}

}  // namespace qsomend
