// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/change_report.h"

#include <cerrno>
#include <new>
#include <utility>

#include "engine/error.h"

namespace qsomend {

// Turns conversion events into CSV rows, buffered in out_ on their way to the file output_ owns.
// StartSource must come before a source's rows, since Row puts the stored source_ first in each.
// Writes after the header pass through Guarded, whose first failure stops later ones, and Finish
// then drops the file instead of committing it.
ChangeReport::ChangeReport(std::unique_ptr<OutputFile> output)
    : output_(std::move(output)), out_(output_.get()) {
  out_.AppendLine(kChangeReportHeader);
}

template <class Write>
void ChangeReport::Guarded(Write&& write) {
  if (failed_) return;
  try {
    write();
  } catch (const Error& error) {
    failed_ = true;
    failure_ = error.Message();
  } catch (const std::bad_alloc&) {
    failed_ = true;
    failure_ = "cannot write the report: " + SystemErrorText(ENOMEM);
  }
}

std::string ChangeReport::NewFailure() {
  // Only the text is cleared; failed_ stays set, so later rows are still refused.
  return std::exchange(failure_, std::string());
}

void ChangeReport::StartSource(std::string source) {
  source_ = std::move(source);
}

void ChangeReport::RecordChanged(const ChangedRecord& record) {
  Guarded([&] {
    const std::string line = std::to_string(record.line);
    // A record with three changes gives three rows sharing its line and call; one with none gives
    // no row.
    for (const RecordChange& change : record.changes) {
      Row(line, record.call, record.qsoDate, record.timeOn, ChangeText(change.what), change.value);
    }
  });
}

void ChangeReport::SourceFailed(std::string_view message) {
  Guarded([&] { Row("", "", "", "", "conversion failed, no output written", message); });
}

void ChangeReport::SourceRefused(std::string_view reason) {
  Guarded([&] { Row("", "", "", "", reason, ""); });
}

void ChangeReport::Finish() {
  Guarded([&] {
    // Flushed first, so that buffered rows are in the file when it is committed; if this throws,
    // Commit is skipped.
    out_.Flush();
    output_->Commit();
  });
  // Abandoned: a new file disappears, and an earlier one stays.
  if (failed_) output_.reset();
}

void ChangeReport::Row(std::string_view line, std::string_view call, std::string_view qsoDate,
                       std::string_view timeOn, std::string_view change, std::string_view value) {
  out_.AppendLine(CsvRow(source_, line, call, qsoDate, timeOn, change, value));
}

}  // namespace qsomend
