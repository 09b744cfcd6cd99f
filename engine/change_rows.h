// SPDX-License-Identifier: GPL-3.0-or-later
// The change report's rows: one for every change a conversion made to a record, as
// `qsomend convert --report` writes them and the window's review shows them.
//
//   source,line,call,qso_date,time_on,change,value
//   log.adi,12,QX4AB,20040315,1830,added FREQ,14.070
//
// Values are kept and written byte for byte: a CSV field holding a comma, a double quote, CR or
// LF is put in double quotes, its double quotes doubled; nothing is re-encoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion.h"
#include "engine/file_system.h"
#include "engine/line_reader.h"
#include "engine/run.h"

namespace qsomend {

inline constexpr std::string_view kChangeReportHeader =
    "source,line,call,qso_date,time_on,change,value";

// The words a change is reported with: "added FREQ".
[[nodiscard]] std::string_view ChangeText(Change change);

// value as one CSV field.
[[nodiscard]] std::string CsvField(std::string_view value);

// One report row without its line end; every field is put through CsvField.
[[nodiscard]] std::string CsvRow(std::string_view source, std::string_view line,
                                 std::string_view call, std::string_view qsoDate,
                                 std::string_view timeOn, std::string_view change,
                                 std::string_view value);

// The kinds a review filters by. A record copied unconverted counts as left as it stood.
enum class ChangeKind {
  kFrequency,
  kQslVia,
  kOperator,
  kNameAndQth,
  kMode,
  kComment,
  kLeftAsItStood,
};
inline constexpr std::size_t kChangeKinds = 7;

[[nodiscard]] ChangeKind KindOf(Change change);

// The rows of one run, kept for a review: what each changed record holds once, its changes
// beside it. A row takes some 50 bytes and its record's share some 25 more (values and calls
// of up to 15 bytes hold no memory of their own).
class ChangeRows final : public ChangeListener {
 public:
  struct Record {
    std::int64_t firstLine = 0;  // source lines, counted from 1
    std::int64_t lastLine = 0;
    std::uint64_t outputStart = 0;  // its bytes in the output: [outputStart, outputEnd)
    std::uint64_t outputEnd = 0;
    std::string call;
    std::string qsoDate;
    std::string timeOn;
  };
  struct Row {
    std::size_t record = 0;  // in Records()
    Change what = Change::kFrequencyAdded;
    std::string value;
  };

  void RecordChanged(const ChangedRecord& record) override;

  [[nodiscard]] const std::vector<Record>& Records() const { return records_; }
  [[nodiscard]] const std::vector<Row>& Rows() const { return rows_; }
  [[nodiscard]] const Record& RecordOf(const Row& row) const { return records_[row.record]; }
  // The row as the report writes it, without its line end.
  [[nodiscard]] std::string Csv(std::string_view source, const Row& row) const;

 private:
  std::vector<Record> records_;
  std::vector<Row> rows_;
};

// A record before and after, read back from the files: its source lines (joined by "\n", as
// the line reader splits them) and its bytes in the output. Reading goes forward from where
// the last read stopped, so stepping through the records in order reads each file once; an
// earlier place starts again from the file's start.
class RecordTexts {
 public:
  RecordTexts(FileSystem& files, std::string sourcePath, std::string outputPath);
  ~RecordTexts();
  RecordTexts(const RecordTexts&) = delete;
  RecordTexts& operator=(const RecordTexts&) = delete;

  // Lines first to last of the source; fewer when the source has fewer. Throws Error when the
  // file cannot be read.
  [[nodiscard]] std::string SourceLines(std::int64_t first, std::int64_t last);
  // Bytes [start, end) of the output; fewer when the output is shorter.
  [[nodiscard]] std::string OutputBytes(std::uint64_t start, std::uint64_t end);

 private:
  FileSystem& files_;
  std::string sourcePath_;
  std::string outputPath_;
  std::unique_ptr<InputFile> source_;
  std::unique_ptr<LineReader> lines_;
  std::int64_t nextLine_ = 1;
  std::unique_ptr<InputFile> output_;
  std::uint64_t outputAt_ = 0;
};

}  // namespace qsomend
