// SPDX-License-Identifier: GPL-3.0-or-later
// What the transformations share: how a field's length is read when a step needs it.
#include "engine/transforms.h"

#include "engine/escape.h"

namespace qsomend {
namespace {

constexpr std::size_t kShownBytes = 20;

}  // namespace

void NoteUnusableLength(Conversion& conversion, const Field& field) {
  const Record& record = conversion.RecordText;
  // The length as written, from the tag's ":" to the next ">", shown readably.
  const std::string_view written = record.LengthText(field);
  std::string shown = EscapeControlBytes(written.substr(0, kShownBytes));
  if (written.size() > kShownBytes) shown += "...";
  // "<comment:" names the field "comment".
  conversion.Unusable.push_back({record.PlaceOf(field), record.LineOf(field),
                                 std::string(ClassName(field.kind)) + " length '" + shown + "'"});
  ++conversion.Counts.unusableLengths;
}

}  // namespace qsomend
