// Every way the disk can fail a run: the user gets the failure's text, no output is left
// half-written, a file already at the output path stays as it was, and the next run works.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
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

// Read and write calls of one undisturbed run (reads: the line count's pass and the
// conversion's).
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
  std::string message;
};

std::vector<FaultCase> FaultCases() {
  const auto reads = static_cast<int>(CleanTraffic().readCalls);
  const auto writes = static_cast<int>(CleanTraffic().writeCalls);
  return {
      {"the first look at the source cannot open it",
       [](MemoryFileSystem& f) { f.FailAt(FileStep::kOpenRead, 1, EACCES); },
       "Cannot open file " + kSource},
      {"the first look at the source cannot read it",
       [](MemoryFileSystem& f) { f.FailAt(FileStep::kRead, 1, EIO); },
       "Cannot open file " + kSource},
      {"the source cannot be opened for converting",
       [](MemoryFileSystem& f) { f.FailAt(FileStep::kOpenRead, 2, EACCES); }, "File access denied"},
      {"too many open files", [](MemoryFileSystem& f) { f.FailAt(FileStep::kOpenRead, 2, EMFILE); },
       "Too many open files"},
      {"a read fails halfway through the conversion",
       [reads](MemoryFileSystem& f) { f.FailAt(FileStep::kRead, reads - reads / 4, EIO); },
       "I/O error " + std::to_string(EIO)},
      {"the last read of the conversion fails",
       [reads](MemoryFileSystem& f) { f.FailAt(FileStep::kRead, reads, EIO); },
       "I/O error " + std::to_string(EIO)},
      {"the output cannot be created",
       [](MemoryFileSystem& f) { f.FailAt(FileStep::kCreate, 1, EACCES); }, "File access denied"},
      {"the output's folder is full at creation",
       [](MemoryFileSystem& f) { f.FailAt(FileStep::kCreate, 1, ENOSPC); }, "Disk full"},
      {"the first write fails", [](MemoryFileSystem& f) { f.FailAt(FileStep::kWrite, 1, EIO); },
       "I/O error " + std::to_string(EIO)},
      {"the second write fails", [](MemoryFileSystem& f) { f.FailAt(FileStep::kWrite, 2, ENOSPC); },
       "Disk full"},
      {"the last write fails",
       [writes](MemoryFileSystem& f) { f.FailAt(FileStep::kWrite, writes, EDQUOT); }, "Disk full"},
      {"the disk fills up within a write",
       [](MemoryFileSystem& f) { f.SetCapacity(CleanOutput().size() / 2); }, "Disk full"},
      {"the disk is full from the start", [](MemoryFileSystem& f) { f.SetCapacity(0); },
       "Disk full"},
      {"closing the output fails (data not on the disk)",
       [](MemoryFileSystem& f) { f.FailAt(FileStep::kClose, 1, EIO); },
       "I/O error " + std::to_string(EIO)},
      {"the finished output cannot replace the old one",
       [](MemoryFileSystem& f) { f.FailAt(FileStep::kRename, 1, EACCES); }, "File access denied"},
      {"the output's folder vanishes during the run",
       [](MemoryFileSystem& f) { f.FailAt(FileStep::kRename, 1, ENOENT); }, "File not found"},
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
    EXPECT_EQ(conversion.RecordText, "");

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
  EXPECT_EQ(err.str(), "qsomend: " + kSource + ": Disk full\n");
  EXPECT_TRUE(files.Contents(kOutput) == kOldOutput) << "the old output was changed";
  EXPECT_EQ(files.FilePaths(),
            (std::vector<std::string>{kSource, kOutput, "/logs/small.adi", "/logs/small_new.adi"}));
}

}  // namespace
}  // namespace qsomend::testing
