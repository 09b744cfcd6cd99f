#include "app/change_report.h"

namespace qsomend {

ChangeReport::ChangeReport(std::unique_ptr<OutputFile> output)
    : output_(std::move(output)), out_(output_.get()) {
  out_.AppendLine(kChangeReportHeader);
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
  out_.AppendLine(CsvRow(source_, line, call, qsoDate, timeOn, change, value));
}

}  // namespace qsomend
