// SPDX-License-Identifier: GPL-3.0-or-later
// Mode normalization: DX4WIN's PSK and PSK3 become the standard mode PSK31 (in ADIF 3's own
// form, if asked for, mode PSK with submode PSK31).
#include "engine/text.h"
#include "engine/transforms.h"

namespace qsomend {

void ProcessMode(Conversion& conversion, ModeForm form) {
  constexpr TagText kModeTag = "<mode:";
  Record& record = conversion.RecordText;
  const std::int64_t p = record.FindTag(kModeTag);
  if (p == 0) return;
  const auto length = ReadUsableLength(conversion, p, kModeTag, LengthForm::kOneDigit);
  if (!length) return;
  const std::string_view value = record.FieldValue(p, kModeTag, *length);
  if (!EqualsNoCase(value, "psk") && !EqualsNoCase(value, "psk3")) return;
  // A record that has a submode says with it what its mode is: PSK with PSK63 stays PSK.
  static constexpr TagText kSubmodeTag = "<submode:";
  if (record.FindTag(kSubmodeTag) != 0) return;
  const std::string old = conversion.NoteChanges ? std::string(value) : std::string();
  record.RemoveField(p, kModeTag, *length);
  // Unlike an appended field, no space is put in front of "<eor>". In ADIF 3, PSK31 is a
  // submode of PSK.
  std::string_view mode = "<mode:5>PSK31 ";
  std::string_view change = " -> PSK31";
  if (form == ModeForm::kAdif3) {
    mode = "<mode:3>PSK <submode:5>PSK31 ";
    change = " -> PSK with SUBMODE PSK31";
  }
  record.Insert(mode, record.EndTag());
  ++conversion.Counts.modes;
  conversion.Note(Change::kModeChanged, old + std::string(change));
}

}  // namespace qsomend
