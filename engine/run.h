// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion run: from a source log to its converted copy.
//
// The output is built as a new file that takes the output path only when the whole run
// succeeded, so a failed run leaves the output path as it was. An output that is a stream
// (standard output, a FIFO, a device) is written as the run goes, but only from the source's
// header end on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/conversion.h"
#include "engine/file_system.h"
#include "engine/transforms.h"
#include "qsomend/version.h"

namespace qsomend {

inline constexpr char kNoDefaultOperatorMessage[] = "No default Operator call is set!";
inline constexpr char kEmptyOperatorListMessage[] = "List of Operators is Empty!";
inline constexpr char kNoSourceMessage[] = "No source file set!";
inline constexpr char kSourceMissingMessage[] = "Source file not exists!";
inline constexpr char kNoHeaderEndMessage[] = "No ADIF header end (<eoh>) in source file!";
inline constexpr char kEndOfConversionMessage[] = "End of Conversion!";
inline constexpr char kUtf16Message[] =
    "UTF-16 text is not supported: save the log as ASCII or UTF-8";

// The progress indication: maximum and position in source lines.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void SetMaximum(std::int64_t maximum) = 0;
  virtual void SetPosition(std::int64_t position) = 0;
  virtual void SetVisible(bool visible) = 0;
  // A sink that shows nothing spares the run counting the source's lines.
  [[nodiscard]] virtual bool Shown() const { return true; }
};

class NoProgress final : public ProgressSink {
 public:
  void SetMaximum(std::int64_t) override {}
  void SetPosition(std::int64_t) override {}
  void SetVisible(bool) override {}
  [[nodiscard]] bool Shown() const override { return false; }
};

// The two operator checks, in their order; the message of the first that fails, else empty.
[[nodiscard]] std::string CheckOperatorSettings(const OperatorSettings& settings);

// "/data/log.adi" -> "/data/log_new.adi"; "/data/log.2004.txt" -> "/data/log_new.adi".
[[nodiscard]] std::string DeriveOutputPath(std::string_view sourcePath);

// A record that a run changed (or copied unconverted), for a change report: its first source
// line, its call, date and time as it holds them, and what was done to it; for a look at the
// record before and after, its last source line and where it stands in the output.
struct ChangedRecord {
  std::int64_t line = 0;
  std::string_view call;
  std::string_view qsoDate;
  std::string_view timeOn;
  const std::vector<RecordChange>& changes;
  std::int64_t lastLine = 0;
  std::uint64_t outputStart = 0;  // bytes, from the output's start: [outputStart, outputEnd)
  std::uint64_t outputEnd = 0;
};

class ChangeListener {
 public:
  virtual ~ChangeListener() = default;
  virtual void RecordChanged(const ChangedRecord& record) = 0;
};

struct RunRequest {
  std::string sourcePath;
  std::string outputPath;  // empty: DeriveOutputPath(sourcePath)
  // Every check and the whole conversion, but no output file is made or changed.
  bool dryRun = false;
  ModeForm modes = ModeForm::kPsk31;
  ChangeListener* changes = nullptr;  // told of every record that changed
  bool waitForReader = true;          // an output FIFO without a reader: OutputOptions
};

struct RunResult {
  std::string refusal;  // an input check's message; nothing was written
  std::string outputPath;
  RunCounts counts;
};

// Checks the inputs (operator settings, source set, source exists, the output neither a folder
// nor the source itself, no UTF-16 byte-order mark, header end, in this order) and, when they pass,
// converts. Throws Error when the run fails after the checks, and for a source path that cannot
// be looked into ("cannot open PATH: Permission denied").
[[nodiscard]] RunResult RunConversion(Conversion& conversion, const RunRequest& request,
                                      const OperatorSettings& settings, ProgressSink& progress,
                                      FileSystem& files = RealFileSystem());

}  // namespace qsomend
