// The comment stage: reads the band, takes the comment out of the record, lets the frequency,
// QSL manager and operator steps move what they recognise into fields of their own, and
// writes what is left back, trimmed, as the record's last comment field.
#include "engine/record_text.h"
#include "engine/text.h"
#include "engine/transforms.h"

namespace qsomend {

void ProcessComment(Conversion& conversion, const OperatorSettings& settings) {
  std::string& record = conversion.RecordText;
  std::string& comment = conversion.CommentText;
  conversion.WorkText.clear();

  if (const std::int64_t p = FindTag(record, "<band:"); p != 0) {
    const FieldLength band = ReadFieldLengthOneDigit(record, "<band:");
    conversion.BandText = Copy(record, p + 8, band.length - 1);
  }

  comment.clear();
  if (FindTag(record, "<comment:") != 0) {
    // A field whose length cannot be read safely stays where it is, as if absent.
    if (const auto length = ReadFieldLengthOneOrTwo(record, "<comment:")) {
      comment = FieldValue(record, "<comment:", *length);
      RemoveField(record, "<comment:", *length);
      if (!comment.empty()) comment += ' ';
      ExtractFrequency(conversion);
    }
  }

  ExtractQslManager(conversion);
  comment += ' ';
  AddOperatorFields(conversion, settings);

  if (const std::int64_t f = SearchNoCase("freq=", comment); f != 0) Delete(comment, f, 5);
  const auto first = comment.find_first_not_of(' ');
  if (first == std::string::npos) {
    comment.clear();
  } else {
    comment.erase(comment.find_last_not_of(' ') + 1);
    comment.erase(0, first);
  }

  if (!comment.empty()) {
    comment = FieldText("comment", comment);
    AppendField(record, comment);
  }
}

}  // namespace qsomend
