// SPDX-License-Identifier: GPL-3.0-or-later
// Mode normalization: DX4WIN's PSK and PSK3 become the standard mode PSK31 (in ADIF 3's own
// form, if asked for, mode PSK with submode PSK31).
#include "engine/text.h"
#include "engine/transforms.h"

namespace qsomend {

void ProcessMode(Conversion& conversion, ModeForm form) {
  Record& record = conversion.RecordText;
  const Field* field = record.Find(FieldClass::kMode);
  if (field == nullptr) return;
  const auto length = ReadUsableLength(conversion, *field, LengthForm::kOneDigit);
  if (!length) return;
  const std::string_view value = record.FieldValue(*field, *length);
  if (!EqualsNoCase(value, "psk") && !EqualsNoCase(value, "psk3")) return;
  // A record that has a submode says with it what its mode is: PSK with PSK63 stays PSK.
  if (record.Find(FieldClass::kSubmode) != nullptr) return;
  const std::string old = conversion.NoteChanges ? std::string(value) : std::string();
  record.RemoveField(*field, *length);
  // Unlike an appended field, no space is put in front of "<eor>". In ADIF 3, PSK31 is a
  // submode of PSK.
  std::string_view mode = "<mode:5>PSK31 ";
  std::string_view change = " -> PSK31";
  if (form == ModeForm::kAdif3) {
    mode = "<mode:3>PSK <submode:5>PSK31 ";
    change = " -> PSK with SUBMODE PSK31";
  }
  record.AppendFields(mode);
  ++conversion.Counts.modes;
  if (conversion.NoteChanges) conversion.Note(Change::kModeChanged, old + std::string(change));
}

}  // namespace qsomend
