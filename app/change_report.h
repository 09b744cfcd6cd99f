// SPDX-License-Identifier: GPL-3.0-or-later
// The change report of `qsomend convert --report FILE`: one CSV row (RFC 4180) for every change
// the conversion made to a record, so that a user can see what was done before uploading a log.
// The rows are made as engine/change_rows.h makes them for the window's review.
//
// A source's rows are held until its conversion ends: a failed conversion wrote no output, and
// its report then holds its failure row alone.
#pragma once

#include <cstddef>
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
  // A source's rows held beyond this many bytes (the report of a log of some 250,000 QSOs) go
  // to the report as they come, so that memory stays bounded; a failure of that conversion then
  // follows them.
  static constexpr std::size_t kHeldBytes = std::size_t{64} << 20;

  // Writes to output, which takes its place at Finish. onTerminal: the rows are shown on a
  // terminal, their control bytes escaped as names are (EscapeControlBytes); else byte for byte.
  ChangeReport(std::unique_ptr<OutputFile> output, bool onTerminal,
               std::size_t heldBytes = kHeldBytes);

  // The source whose records follow, as the report names it.
  void StartSource(std::string source);
  void RecordChanged(const ChangedRecord& record) override;
  // The source was converted: its rows are the report's.
  void SourceConverted();
  // A source whose conversion failed: its rows are dropped, as no output was written.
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
  // The held rows go to the report.
  void Release();

  std::unique_ptr<OutputFile> output_;
  OutputBuffer out_;
  bool onTerminal_;
  std::size_t heldBytes_;
  std::string held_;     // the current source's rows, each with its line end
  bool holding_ = true;  // false once they passed heldBytes_
  std::string source_;
  bool failed_ = false;
  std::string failure_;  // not yet told
};

}  // namespace qsomend
