// SPDX-License-Identifier: GPL-3.0-or-later
// The comment stage: reads the band, takes the comment out of the record, lets the frequency,
// QSL manager and operator steps move what they recognise into fields of their own, and
// writes what is left back, trimmed, as the record's last comment field.
#include "engine/text.h"
#include "engine/transforms.h"

namespace qsomend {
namespace {

// BandText: the band value without its last character ("20M" gives "20").
void ReadBand(Conversion& conversion) {
  const Record& record = conversion.RecordText;
  const Field* field = record.Find(FieldClass::kBand);
  if (field == nullptr) return;
  if (const auto band = ReadUsableLength(conversion, *field, LengthForm::kOneDigit)) {
    SetText(conversion.BandText, record.FieldValue(*field, {band->digits, band->length - 1}));
  }
}

}  // namespace

void ProcessComment(Conversion& conversion, const OperatorSettings& settings) {
  Record& record = conversion.RecordText;
  std::string& comment = conversion.CommentText;
  conversion.WorkText.clear();
  ReadBand(conversion);

  comment.clear();
  // The comment as it came, kept only for a change report.
  std::string before;
  bool hadComment = false;
  if (const Field* field = record.Find(FieldClass::kComment); field != nullptr) {
    if (const auto length = ReadUsableLength(conversion, *field, LengthForm::kOneOrTwoDigits)) {
      SetText(comment, record.FieldValue(*field, *length));
      hadComment = true;
      if (conversion.NoteChanges) before = comment;
      record.RemoveField(*field, *length);
      if (!comment.empty()) comment += ' ';
      ExtractFrequency(conversion);
    }
  }

  ExtractQslManager(conversion);
  comment += ' ';
  AddOperatorFields(conversion, settings);

  if (const std::int64_t f = SearchNoCase("freq=", comment); f != 0) Delete(comment, f, 5);
  // Trimmed where it stands: the end first, which moves nothing.
  comment.erase(comment.find_last_not_of(' ') + 1);
  comment.erase(0, comment.find_first_not_of(' '));
  if (!comment.empty()) record.AppendField(FieldClass::kComment, comment);
  if (conversion.NoteChanges && hadComment) {
    if (comment.empty() && !before.empty()) {
      conversion.Note(Change::kCommentRemoved, before);
    } else if (comment != before) {
      conversion.Note(Change::kCommentRewritten, comment);
    }
  }
}

}  // namespace qsomend
