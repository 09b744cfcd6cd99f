// SPDX-License-Identifier: GPL-3.0-or-later
// The change report of `qsomend convert --report FILE`: one CSV row (RFC 4180) for every change
// the conversion made to a record, so that a user can see what was done before uploading a log.
// The rows are made as engine/change_rows.h makes them for the window's review.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/change_rows.h"
#include "engine/file_system.h"
#include "engine/record_writer.h"
#include "engine/run.h"

namespace qsomend {

class ChangeReport final : public ChangeListener {
 public:
  // Writes to output, which takes its place at Finish.
  explicit ChangeReport(std::unique_ptr<OutputFile> output);

  // The source whose records follow, as the report names it.
  void StartSource(std::string source);
  void RecordChanged(const ChangedRecord& record) override;
  // A source whose conversion failed: what was reported of it was not written to any output.
  void SourceFailed(std::string_view message);
  // A source refused before it was converted: its reason is the change.
  void SourceRefused(std::string_view reason);
  // Makes the report the file's content. A report that could not be written is abandoned: its
  // file stays as it was.
  void Finish();
  // Why the report could not be written ("cannot write PATH: REASON"), told once: the first
  // call after a write failed gives it, every other call nothing. Once failed, the report takes
  // no more rows, so a conversion never fails for its report.
  [[nodiscard]] std::string NewFailure();

 private:
  // Runs a write unless one has failed before; a failure is kept, not thrown.
  template <class Write>
  void Guarded(Write&& write);
  void Row(std::string_view line, std::string_view call, std::string_view qsoDate,
           std::string_view timeOn, std::string_view change, std::string_view value);

  std::unique_ptr<OutputFile> output_;
  OutputBuffer out_;
  std::string source_;
  bool failed_ = false;
  std::string failure_;  // not yet told
};

}  // namespace qsomend
