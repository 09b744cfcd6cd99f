// The comment stage: reads the band, takes the comment out of the record, lets the frequency,
// QSL manager and operator steps move what they recognise into fields of their own, and
// writes what is left back, trimmed, as the record's last comment field.
#include "engine/record_text.h"
#include "engine/text.h"
#include "engine/transform_steps.h"

namespace qsomend::steps {

bool ReadBand(Conversion& conversion, RecordEditor& record) {
  const std::int64_t p = record.FindTag("<band:");
  if (p == 0) return false;
  const auto band = record.ReadFieldLengthOneDigit("<band:", p);
  if (!band) {
    // The band in force stays.
    LeaveAsItStands(conversion, record, "<band:", p);
    return false;
  }
  conversion.BandText = record.Read(p + 8, band->length - 1);
  return true;
}

void ProcessComment(Conversion& conversion, RecordEditor& record, const OperatorSettings& settings,
                    bool readBand) {
  std::string& comment = conversion.CommentText;
  conversion.WorkText.clear();

  if (readBand) (void)ReadBand(conversion, record);

  comment.clear();
  if (const std::int64_t p = record.FindTag("<comment:"); p != 0) {
    // A field whose length cannot be used stays where it is, as if absent.
    if (const auto length = record.ReadFieldLengthOneOrTwo("<comment:", p)) {
      comment = record.FieldValue("<comment:", p, *length);
      record.RemoveField("<comment:", p, *length);
      if (!comment.empty()) comment += ' ';
      ExtractFrequency(conversion, record);
    } else {
      LeaveAsItStands(conversion, record, "<comment:", p);
    }
  }

  ExtractQslManager(conversion, record);
  comment += ' ';
  AddOperatorFields(conversion, record, settings);

  if (const std::int64_t f = SearchNoCase("freq=", comment); f != 0) Delete(comment, f, 5);
  const auto first = comment.find_first_not_of(' ');
  if (first == std::string::npos) {
    comment.clear();
  } else {
    comment.erase(comment.find_last_not_of(' ') + 1);
    comment.erase(0, first);
  }

  if (!comment.empty()) {
    conversion.WorkText.swap(comment);
    record.AppendNewField("comment", conversion.WorkText, comment);
  }
}

}  // namespace qsomend::steps
