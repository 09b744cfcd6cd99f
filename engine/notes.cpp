// SPDX-License-Identifier: GPL-3.0-or-later
// Notes split: DX4WIN's notes field holds the name and the QTH of the station worked.
#include "engine/text.h"
#include "engine/transforms.h"

namespace qsomend {

void ProcessNotes(Conversion& conversion) {
  Record& record = conversion.RecordText;
  const Field* field = record.Find(FieldClass::kNotes);
  if (field == nullptr) return;
  // A record that has a name or a QTH keeps its notes as they stand.
  if (record.Find(FieldClass::kName) != nullptr || record.Find(FieldClass::kQth) != nullptr) {
    return;
  }
  const auto length = ReadUsableLength(conversion, *field, LengthForm::kOneOrTwoDigits);
  if (!length) return;
  // Kept apart from the record, which the removal below changes.
  std::string& value = conversion.NotesValue;
  SetText(value, record.FieldValue(*field, *length));

  // The separator is chosen by kind: a comma anywhere wins over "|", which wins over a space.
  const std::string_view whole = value;
  std::string_view name = whole;
  std::string_view qth;
  const char separator = whole.find(',') != std::string_view::npos   ? ','
                         : whole.find('|') != std::string_view::npos ? '|'
                                                                     : ' ';
  if (const auto at = whole.find(separator); at != std::string_view::npos) {
    name = whole.substr(0, at);
    qth = whole.substr(at + 1);
    if (separator != ' ') {
      while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
      while (!qth.empty() && qth.front() == ' ') qth.remove_prefix(1);
    }
  }

  record.RemoveField(*field, *length);
  if (!name.empty()) {
    record.AppendField(FieldClass::kName, name);
    ++conversion.Counts.names;
    conversion.Note(Change::kNameFromNotes, name);
  }
  if (!qth.empty()) {
    record.AppendField(FieldClass::kQth, qth);
    ++conversion.Counts.qths;
    conversion.Note(Change::kQthFromNotes, qth);
  }
}

}  // namespace qsomend
