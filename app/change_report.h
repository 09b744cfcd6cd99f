// SPDX-License-Identifier: GPL-3.0-or-later
// The change report of `qsomend convert --report FILE`: one CSV row (RFC 4180) for every change
// the conversion made to a record, so that a user can see what was done before uploading a log.
//
//   source,line,call,qso_date,time_on,change,value
//   log.adi,12,QX4AB,20040315,1830,added FREQ,14.070
//
// Values are written byte for byte: a field holding a comma, a double quote, CR or LF is put in
// double quotes, its double quotes doubled; nothing is re-encoded.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/file_system.h"
#include "engine/record_writer.h"
#include "engine/run.h"

namespace qsomend {

// The words a change is reported with.
[[nodiscard]] std::string_view ChangeText(Change change);

// value as one CSV field.
[[nodiscard]] std::string CsvField(std::string_view value);

class ChangeReport final : public ChangeListener {
 public:
  // Writes to output, which takes its place at Finish.
  explicit ChangeReport(std::unique_ptr<OutputFile> output);

  // The source whose records follow, as the report names it.
  void StartSource(std::string source);
  void RecordChanged(const ChangedRecord& record) override;
  // A source whose conversion failed: what was reported of it was not written to any output.
  void SourceFailed(std::string_view message);
  void Finish();

 private:
  void Row(std::string_view line, std::string_view call, std::string_view qsoDate,
           std::string_view timeOn, std::string_view change, std::string_view value);

  std::unique_ptr<OutputFile> output_;
  OutputBuffer out_;
  std::string source_;
};

}  // namespace qsomend
