// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/change_report.h"

namespace qsomend {

std::string_view ChangeText(Change change) {
  switch (change) {
    case Change::kFrequencyAdded:
      return "added FREQ";
    case Change::kQslViaAdded:
      return "added QSL_VIA";
    case Change::kOperatorFromComment:
      return "added OPERATOR (from comment)";
    case Change::kDefaultOperator:
      return "added OPERATOR (default)";
    case Change::kNameFromNotes:
      return "added NAME (from notes)";
    case Change::kQthFromNotes:
      return "added QTH (from notes)";
    case Change::kModeChanged:
      return "changed MODE";
    case Change::kCommentRewritten:
      return "rewrote COMMENT";
    case Change::kCommentRemoved:
      return "removed COMMENT (nothing left)";
    case Change::kCopiedUnconverted:
      return "copied the record unconverted";
    case Change::kLeftAsItStood:
      return "left a field as it stood";
  }
  return "?";
}

std::string CsvField(std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
  std::string field = "\"";
  for (const char c : value) {
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

ChangeReport::ChangeReport(std::unique_ptr<OutputFile> output)
    : output_(std::move(output)), out_(output_.get()) {
  out_.Append("source,line,call,qso_date,time_on,change,value\r\n");
}

void ChangeReport::StartSource(std::string source) {
  source_ = std::move(source);
}

void ChangeReport::RecordChanged(const ChangedRecord& record) {
  const std::string line = std::to_string(record.line);
  for (const RecordChange& change : record.changes) {
    Row(line, record.call, record.qsoDate, record.timeOn, ChangeText(change.what), change.value);
  }
}

void ChangeReport::SourceFailed(std::string_view message) {
  Row("", "", "", "", "conversion failed, no output written", message);
}

void ChangeReport::Finish() {
  out_.Flush();
  output_->Commit();
}

void ChangeReport::Row(std::string_view line, std::string_view call, std::string_view qsoDate,
                       std::string_view timeOn, std::string_view change, std::string_view value) {
  out_.Append(CsvField(source_));
  for (const std::string_view field : {line, call, qsoDate, timeOn, change, value}) {
    out_.Append(",");
    out_.Append(CsvField(field));
  }
  out_.Append("\r\n");
}

}  // namespace qsomend
