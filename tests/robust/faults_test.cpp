// SPDX-License-Identifier: GPL-3.0-or-later
// Every way the disk can fail a run: the user gets the failure's text, no output is left
// half-written, a file already at the output path stays as it was, and the next run works.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <sstream>
#include <string>

#include "app/cli.h"
#include "engine/error.h"
#include "engine/run.h"
#include "tests/support/adif_reader.h"
#include "tests/support/log_generator.h"
#include "tests/support/memory_file_system.h"

namespace qsomend::testing {
namespace {

#if defined(EDQUOT)
constexpr int kQuota = EDQUOT;
constexpr char kQuotaText[] = "Disk quota exceeded";
#else  // not a code of Windows' C library
constexpr int kQuota = EFBIG;
constexpr char kQuotaText[] = "File too large";
#endif

const std::string kSource = "/logs/big.adi";
const std::string kOutput = "/logs/big_new.adi";
const std::string kOldOutput = "an earlier conversion, to be kept when this one fails\r\n";

// Enough records so that the output goes to the disk in several writes and the source
// comes in many reads.
const std::string& BigLog() {
  static const std::string log = [] {
    std::string text = "ADIF export\r\n<adif_ver:5>3.1.0\r\n<eoh>\r\n";
    const std::string record =
        "<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 <band:3>20M\r\n"
        "<mode:3>PSK <rst_sent:3>599 <rst_rcvd:3>599 <notes:13>Jan, Riverton\r\n"
        "<comment:32>14 070kHz QSL via QX5MG op QX9OP\r\n<eor>\r\n";
    while (text.size() < (3u << 19)) text += record;
    return text;
  }();
  return log;
}

OperatorSettings Settings() {
  OperatorSettings settings;
  settings.Operators = {"QX7OP", "QX9OP"};
  settings.DefaultOperator = "QX7OP";
  return settings;
}

struct Disk {
  MemoryFileSystem files;
  Disk() {
    files.AddFile(kSource, BigLog());
    files.AddFile(kOutput, kOldOutput);
    files.SetReadChunk(64 << 10);
  }
};

// The output of a run that nothing disturbs.
const std::string& CleanOutput() {
  static const std::string output = [] {
    Disk setup;
    Conversion conversion;
    NoProgress progress;
    (void)RunConversion(conversion, {kSource, ""}, Settings(), progress, setup.files);
    return setup.files.Contents(kOutput).value_or("");
  }();
  return output;
}

// Read and write calls of one undisturbed run (the source is read once).
const FileTraffic& CleanTraffic() {
  static const FileTraffic traffic = [] {
    Disk setup;
    Conversion conversion;
    NoProgress progress;
    (void)RunConversion(conversion, {kSource, ""}, Settings(), progress, setup.files);
    return setup.files.Traffic();
  }();
  return traffic;
}

struct FaultCase {
  std::string name;
  std::function<void(MemoryFileSystem&)> arrange;
  std::string message;  // with an earlier output at the output path
};

std::vector<FaultCase> FaultCases() {
  const auto reads = static_cast<int>(CleanTraffic().readCalls);
  const auto writes = static_cast<int>(CleanTraffic().writeCalls);
  const std::string read = "cannot read " + kSource + ": ";
  const std::string write = "cannot write " + kOutput + ": ";
  return {
      {"the source cannot be opened",
       [](MemoryFileSystem& f) { f.FailAt(FileStep::kOpenRead, 1, EACCES); },
       "cannot open " + kSource + ": Permission denied"},
      {"too many open files", [](MemoryFileSystem& f) { f.FailAt(FileStep::kOpenRead, 1, EMFILE); },
       "cannot open " + kSource + ": Too many open files"},
      {"the first read fails", [](MemoryFileSystem& f) { f.FailAt(FileStep::kRead, 1, EIO); },
       read + "Input/output error"},
      {"a read fails halfway through the conversion",
       [reads](MemoryFileSystem& f) { f.FailAt(FileStep::kRead, reads - reads / 4, EIO); },
       read + "Input/output error"},
      {"the last read of the conversion fails",
       [reads](MemoryFileSystem& f) { f.FailAt(FileStep::kRead, reads, EIO); },
       read + "Input/output error"},
      {"the output cannot be created",
       [](MemoryFileSystem& f) { f.FailAt(FileStep::kCreate, 1, EACCES); },
       "cannot create " + kOutput + ": Permission denied"},
      {"the output's folder is full at creation",
       [](MemoryFileSystem& f) { f.FailAt(FileStep::kCreate, 1, ENOSPC); },
       "cannot create " + kOutput + ": No space left on device"},
      {"the first write fails", [](MemoryFileSystem& f) { f.FailAt(FileStep::kWrite, 1, EIO); },
       write + "Input/output error"},
      {"the second write fails", [](MemoryFileSystem& f) { f.FailAt(FileStep::kWrite, 2, ENOSPC); },
       write + "No space left on device"},
      {"the last write fails",
       [writes](MemoryFileSystem& f) { f.FailAt(FileStep::kWrite, writes, kQuota); },
       write + kQuotaText},
      {"the disk fills up within a write",
       [](MemoryFileSystem& f) { f.SetCapacity(CleanOutput().size() / 2); },
       write + "No space left on device"},
      {"the disk is full from the start", [](MemoryFileSystem& f) { f.SetCapacity(0); },
       write + "No space left on device"},
      {"the data does not reach the disk",
       [](MemoryFileSystem& f) { f.FailAt(FileStep::kClose, 1, EIO); },
       write + "Input/output error"},
      {"the finished output cannot replace the old one",
       [](MemoryFileSystem& f) { f.FailAt(FileStep::kRename, 1, EACCES); },
       "cannot replace " + kOutput + ": Permission denied"},
      {"the output's folder vanishes during the run",
       [](MemoryFileSystem& f) { f.FailAt(FileStep::kRename, 1, ENOENT); },
       "cannot replace " + kOutput + ": No such file or directory"},
  };
}

TEST(Faults, EachFailureGivesItsTextAndLeavesTheOldOutput) {
  for (const FaultCase& row : FaultCases()) {
    SCOPED_TRACE(row.name);
    Disk setup;
    row.arrange(setup.files);
    Conversion conversion;
    NoProgress progress;
    try {
      (void)RunConversion(conversion, {kSource, ""}, Settings(), progress, setup.files);
      ADD_FAILURE() << "the run did not fail";
    } catch (const Error& error) {
      EXPECT_EQ(error.Message(), row.message);
    }
    EXPECT_EQ(setup.files.FilePaths(), (std::vector<std::string>{kSource, kOutput}))
        << "no temporary file may be left";
    EXPECT_TRUE(setup.files.Contents(kOutput) == kOldOutput) << "the old output was changed";
    EXPECT_TRUE(setup.files.Contents(kSource) == BigLog()) << "the source was changed";
    EXPECT_EQ(setup.files.OpenOutputs(), 0);
    EXPECT_EQ(conversion.RecordText.Text(), "");

    // The same conversion object converts correctly once the disk behaves again.
    const std::string small = "<eoh>\r\n<call:5>QX2AA <band:3>40M <comment:9>QRG 7.025 <eor>\r\n";
    MemoryFileSystem healthy;
    healthy.AddFile("/logs/small.adi", small);
    (void)RunConversion(conversion, {"/logs/small.adi", ""}, Settings(), progress, healthy);
    MemoryFileSystem fresh;
    fresh.AddFile("/logs/small.adi", small);
    Conversion freshConversion;
    (void)RunConversion(freshConversion, {"/logs/small.adi", ""}, Settings(), progress, fresh);
    EXPECT_EQ(healthy.Contents("/logs/small_new.adi"), fresh.Contents("/logs/small_new.adi"));
  }
}

// Without an earlier output, a failed run leaves no output at all.
TEST(Faults, AFailedRunLeavesNoOutput) {
  for (const FaultCase& row : FaultCases()) {
    SCOPED_TRACE(row.name);
    MemoryFileSystem files;
    files.AddFile(kSource, BigLog());
    files.SetReadChunk(64 << 10);
    row.arrange(files);
    Conversion conversion;
    NoProgress progress;
    EXPECT_THROW((void)RunConversion(conversion, {kSource, ""}, Settings(), progress, files),
                 Error);
    EXPECT_EQ(files.FilePaths(), (std::vector<std::string>{kSource}));
  }
}

// The source is opened once and read once, whether it is a file or a pipe; only a progress
// bar that is shown counts a regular file's lines ahead.
TEST(Faults, TheSourceIsReadOnce) {
  EXPECT_EQ(CleanTraffic().opens, 1u);
  EXPECT_EQ(CleanTraffic().bytesRead, BigLog().size());
}

// A stream (a FIFO, a device, standard output) cannot take back what it was given: a run that
// fails after the header leaves what was written, and says it failed.
TEST(Faults, AStreamKeepsWhatItWasGivenBeforeAFailure) {
  MemoryFileSystem files;
  files.AddFile(kSource, BigLog());
  files.AddSpecialFile(kOutput);
  files.SetReadChunk(64 << 10);
  files.FailAt(FileStep::kRead, static_cast<int>(CleanTraffic().readCalls), EIO);
  Conversion conversion;
  NoProgress progress;
  try {
    (void)RunConversion(conversion, {kSource, ""}, Settings(), progress, files);
    ADD_FAILURE() << "the run did not fail";
  } catch (const Error& error) {
    EXPECT_EQ(error.Message(), "cannot read " + kSource + ": Input/output error");
  }
  const std::string written = files.Contents(kOutput).value_or("");
  EXPECT_GT(written.size(), 0u);
  EXPECT_LT(written.size(), CleanOutput().size());
  EXPECT_TRUE(CleanOutput().compare(0, written.size(), written) == 0)
      << "a stream was given something else than the start of the output";
  EXPECT_EQ(files.FilePaths(), (std::vector<std::string>{kSource, kOutput}));
}

// A length the number conversion refuses no longer ends the run: the field stays as it stood
// and the output replaces the old one.
TEST(Faults, ARefusedLengthDoesNotEndTheRun) {
  MemoryFileSystem files;
  std::string log = BigLog();
  log += "<call:5>QX2AA <mode:x>PSK <eor>\r\n";
  files.AddFile(kSource, log);
  files.AddFile(kOutput, kOldOutput);
  Conversion conversion;
  NoProgress progress;
  const RunResult result = RunConversion(conversion, {kSource, ""}, Settings(), progress, files);
  EXPECT_EQ(result.counts.unusableLengths, 1U);
  EXPECT_EQ(files.FilePaths(), (std::vector<std::string>{kSource, kOutput}));
  EXPECT_NE(files.Contents(kOutput).value_or("").find("<mode:x>PSK "), std::string::npos);
}

// The progress bar is hidden again whatever ended the run.
class ProgressLog final : public ProgressSink {
 public:
  void SetMaximum(std::int64_t) override {}
  void SetPosition(std::int64_t) override {}
  void SetVisible(bool visible) override { visible_ = visible; }
  bool visible_ = false;
};

TEST(Faults, ProgressIsHiddenAfterAFailure) {
  MemoryFileSystem files;
  files.AddFile(kSource, BigLog());
  files.FailAt(FileStep::kWrite, 2, ENOSPC);
  Conversion conversion;
  ProgressLog progress;
  EXPECT_THROW((void)RunConversion(conversion, {kSource, ""}, Settings(), progress, files), Error);
  EXPECT_FALSE(progress.visible_);
}

// The command line reports a failed source, keeps its old output, and goes on with the next.
TEST(Faults, CommandLineReportsTheFailureAndConvertsTheNextSource) {
  MemoryFileSystem files;
  files.AddFile(kSource, BigLog());
  files.AddFile(kOutput, kOldOutput);
  files.AddFile("/logs/small.adi", "<eoh>\r\n<call:5>QX2AA <eor>\r\n");
  files.FailAt(FileStep::kWrite, 2, ENOSPC);
  std::ostringstream out;
  std::ostringstream err;
  CommandLineEnvironment environment{out, err, false, files, {}};
  const int status = RunCommandLine(
      {"convert", "--no-operator-field", "-q", kSource, "/logs/small.adi"}, environment);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err.str(),
            "qsomend: " + kSource + ": cannot write " + kOutput + ": No space left on device\n");
  EXPECT_TRUE(files.Contents(kOutput) == kOldOutput) << "the old output was changed";
  EXPECT_EQ(files.FilePaths(),
            (std::vector<std::string>{kSource, kOutput, "/logs/small.adi", "/logs/small_new.adi"}));
}

// Memory running out in the middle of a run (a record larger than the memory there is) is a
// failure like a file's: its message names the source, the output is abandoned, an earlier one
// kept, and the command line goes on with the next source.
TEST(Faults, MemoryRunningOutIsAFailureNamingTheSource) {
  MemoryFileSystem files;
  files.AddFile(kSource, BigLog());
  files.AddFile(kOutput, kOldOutput);
  files.AddFile("/logs/small.adi", "<eoh>\r\n<call:5>QX2AA <eor>\r\n");
  files.SetReadChunk(64 << 10);
  int reads = 0;
  files.SetWatch([&](FileStep step, const std::string& path) {
    if (step == FileStep::kRead && path == kSource && ++reads == 3) throw std::bad_alloc();
  });
  std::ostringstream out;
  std::ostringstream err;
  CommandLineEnvironment environment{out, err, false, files, {}};
  const int status = RunCommandLine(
      {"convert", "--no-operator-field", "-q", kSource, "/logs/small.adi"}, environment);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err.str(),
            "qsomend: " + kSource + ": cannot convert " + kSource + ": Cannot allocate memory\n");
  EXPECT_TRUE(files.Contents(kOutput) == kOldOutput) << "the old output was changed";
  EXPECT_EQ(files.FilePaths(),
            (std::vector<std::string>{kSource, kOutput, "/logs/small.adi", "/logs/small_new.adi"}));
  EXPECT_EQ(files.OpenOutputs(), 0);
}

}  // namespace
}  // namespace qsomend::testing
