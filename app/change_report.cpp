// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/change_report.h"

#include <cerrno>
#include <new>
#include <utility>

#include "engine/error.h"
#include "engine/escape.h"

namespace qsomend {

// Gathers one source's CSV rows in held_, then passes them to out_ when the source ends well, or
// drops them for a single failure row. After the header, writes run through Guarded, whose first
// failure sets failed_ and turns later ones into no-ops. StartSource comes before a source's rows,
// and Finish comes last.
ChangeReport::ChangeReport(std::unique_ptr<OutputFile> output, bool onTerminal,
                           std::size_t heldBytes)
    : output_(std::move(output)),
      out_(output_.get()),
      onTerminal_(onTerminal),
      heldBytes_(heldBytes) {
  // Runs outside Guarded, so an Error here leaves the constructor instead of waiting for
  // NewFailure.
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
  if (failed_) held_ = std::string();
}

std::string ChangeReport::NewFailure() {
  // Only the text is emptied: failed_ stays set, so writing does not resume.
  return std::exchange(failure_, std::string());
}

void ChangeReport::StartSource(std::string source) {
  Guarded([&] { Release(); });
  source_ = std::move(source);
  holding_ = true;
}

void ChangeReport::RecordChanged(const ChangedRecord& record) {
  Guarded([&] {
    const std::string line = std::to_string(record.line);
    for (const RecordChange& change : record.changes) {
      Row(line, record.call, record.qsoDate, record.timeOn, ChangeText(change.what), change.value);
    }
  });
}

void ChangeReport::SourceConverted() {
  Guarded([&] { Release(); });
}

void ChangeReport::SourceFailed(std::string_view message) {
  held_.clear();
  Guarded([&] {
    Row("", "", "", "", "conversion failed, no output written", message);
    Release();
  });
}

void ChangeReport::SourceRefused(std::string_view reason) {
  held_.clear();
  Guarded([&] {
    Row("", "", "", "", reason, "");
    Release();
  });
}

void ChangeReport::Finish() {
  Guarded([&] {
    Release();
    // Rows may still sit in out_'s buffer, so they must reach output_ before Commit.
    out_.Flush();
    output_->Commit();
  });
  // Abandoned: a new file disappears, and an earlier one stays.
  if (failed_) output_.reset();
}

void ChangeReport::Row(std::string_view line, std::string_view call, std::string_view qsoDate,
                       std::string_view timeOn, std::string_view change, std::string_view value) {
  std::string row = CsvRow(source_, line, call, qsoDate, timeOn, change, value);
  if (onTerminal_) row = EscapeControlBytes(row);
  // The 2 counts the line end added below. With a limit of 100 and 60 bytes held, a 38-byte row
  // still fits, but a 39-byte row releases everything.
  if (holding_ && held_.size() + row.size() + 2 > heldBytes_) {
    // Earlier rows go out first, which keeps the report in record order.
    Release();
    holding_ = false;
  }
  if (!holding_) {
    out_.AppendLine(row);
    return;
  }
  held_ += row;
  held_ += "\r\n";
}

void ChangeReport::Release() {
  out_.Append(held_);
  held_.clear();
}

}  // namespace qsomend
