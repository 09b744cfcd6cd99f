// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "engine/file_system.h"
#include "qsomend/version.h"
#include "tests/engine/expect_error.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/system.h"

namespace qsomend {
namespace {

namespace fs = std::filesystem;

// Runs whole conversions through RunConversion and compares the refusal message, the counts and
// the exact bytes of the output, mostly in a temporary folder on the real disk. A test writes a
// source with WriteFile, runs it with the fixture's conversion_, settings_ and progress_, and
// reads the result back with ReadFile, or lets Convert do all three and return only the record
// part. conversion_ outlives a single run within a test, so the band carries over, while its
// counts are those of the latest run. Tables of rows hold the cases, and Files lists the folder
// afterwards so that a stray temporary file fails the test.
class RecordingProgress final : public ProgressSink {
 public:
  void SetMaximum(std::int64_t maximum) override { maximum_ = maximum; }
  void SetPosition(std::int64_t position) override { position_ = position; }
  void SetVisible(bool visible) override { shown_.push_back(visible); }
  // Both numbers start at -1, a value no test expects, so a run that sets 0 can be told from one
  // that never called the setter.
  std::int64_t maximum_ = -1;
  std::int64_t position_ = -1;
  // Grows over the runs of a test and is not cleared between them: one complete run adds true and
  // then false.
  std::vector<bool> shown_;
};

#if !defined(_WIN32)
// While it lives, files may grow to at most limit bytes, as `ulimit -f` sets it: a write of
// the real file system beyond it fails with "File too large", as on a full disk.
class FileSizeLimit {
 public:
  // The old limit is read first because the destructor needs it. The signal is ignored before the
  // limit drops, since SIGXFSZ by default ends the process; once it is ignored, the write returns
  // EFBIG instead, which reads as "File too large".
  explicit FileSizeLimit(rlim_t limit) {
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
    ignored_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved_;
    // Only the soft limit is lowered. The hard limit stays, because a process without privileges
    // could not raise it again and the destructor could not put the old state back.
    lower.rlim_cur = limit;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lower), 0);
  }
  // Undoes the constructor in reverse: the limit rises while the signal is still ignored, then the
  // old handler returns. The limit holds for the whole process, so tests keep the object in a
  // block of its own and write their own files outside it.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, ignored_);
  }
  // A copy would restore the limit and the handler a second time, at a moment when another object
  // may have changed them.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*ignored_)(int) = nullptr;
};
#endif

// Gives each test a folder of its own and fresh state, since the test library builds a new fixture
// object for every test. Several tests turn UseOperatorField off so that no operator field is
// added to the records they compare.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::MakeTemporaryFolder("qsomend-run");
    // Two operators, so that a test can tell the one named in a comment (QX9OP) from the default
    // (QX7OP).
    settings_.Operators = {"QX7OP", "QX9OP"};
    settings_.DefaultOperator = "QX7OP";
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  // Binary mode keeps CR LF and Ctrl-Z as given on every platform. The stream is a temporary that
  // closes at the end of the statement, so the bytes are on disk before the next line runs.
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // A file that cannot be opened reads as an empty string, so a missing output shows up as a
  // mismatch in the caller's comparison.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Converts bytes and returns the output's record part (after the header).
  std::string Convert(const std::string& bytes) {
    // The source is log.adi each time, so a second Convert in a test replaces both the source and
    // log_new.adi of the first one.
    WriteFile("log.adi", bytes);
    const RunResult result =
        RunConversion(conversion_, {Path("log.adi"), {}}, settings_, progress_);
    // A refusal is reported here without ending the helper, and the caller's comparison still
    // runs. Callers read further results from conversion_.Counts, because only the text is
    // returned.
    EXPECT_EQ(result.refusal, "");
    const std::string out = ReadFile(Path("log_new.adi"));
    const auto header = out.find("<eoh>\r\n");
    // "<eoh>\r\n" is 7 bytes long, so the records start 7 bytes after the match. Without a match
    // the whole output is returned, which keeps the wrong text visible in the failure.
    return header == std::string::npos ? out : out.substr(header + 7);
  }
  // Sorted because a directory iterator gives its entries in no set order. Tests compare the full
  // list, so one unexpected name is enough to fail them.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
  Conversion conversion_;
  OperatorSettings settings_;
  RecordingProgress progress_;
};

const char kHeader[] = "ADIF export\r\n<adif_ver:3>1.0\r\n<EOH>\r\n";

// Follows one record through every kind of change. The 32-byte comment yields 14.070 as frequency,
// QX5MG as QSL manager and QX9OP as operator, and the two letters "op" stay behind as a comment of
// length 2. The notes split at the comma into a name of 3 and a QTH of 8 bytes, and PSK becomes
// PSK31.
TEST_F(RunTest, RoadOfOneRecord) {
  WriteFile("log.adi", std::string(kHeader) +
                           "<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 <band:3>20M\r\n"
                           "<mode:3>PSK <rst_sent:3>599 <rst_rcvd:3>599 <notes:13>Jan, Riverton\r\n"
                           "<comment:32>14 070kHz QSL via QX5MG op QX9OP\r\n"
                           "<eor>\r\n");
  const RunResult result = RunConversion(conversion_, {Path("log.adi"), {}}, settings_, progress_);
  EXPECT_EQ(result.refusal, "");
  EXPECT_EQ(result.outputPath, Path("log_new.adi"));
  // The text in front of <EOH> on its line is empty here, yet its line end is written, which gives
  // the blank line above the converter's line.
  EXPECT_EQ(ReadFile(Path("log_new.adi")),
            "ADIF export\r\n<adif_ver:3>1.0\r\n\r\n" + std::string(kConverterLine) +
                "\r\n<eoh>\r\n"
                "<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 \r\n"
                "   <band:3>20M <rst_sent:3>599 <rst_rcvd:3>599 <freq:6>14.070 \r\n"
                "   <qsl_via:5>QX5MG <operator:5>QX9OP <comment:2>op \r\n"
                "   <name:3>Jan <qth:8>Riverton <mode:5>PSK31 <eor>\r\n");
  const RunCounts& counts = result.counts;
  EXPECT_EQ(counts.records, 1U);
  EXPECT_EQ(counts.frequency, 1U);
  EXPECT_EQ(counts.qslVia, 1U);
  EXPECT_EQ(counts.operators, 1U);
  EXPECT_EQ(counts.names, 1U);
  EXPECT_EQ(counts.qths, 1U);
  EXPECT_EQ(counts.modes, 1U);
  EXPECT_EQ(counts.passedThrough, 0U);
  EXPECT_EQ(counts.unusableLengths, 0U);
  EXPECT_FALSE(counts.unterminatedCopied);
  // Only source and output may be left: a temporary file that outlived the run would show up here.
  EXPECT_EQ(Files(), (std::vector<std::string>{"log.adi", "log_new.adi"}));
  // Eight lines in all; the loop reads the four record lines and the empty one at the end.
  EXPECT_EQ(progress_.maximum_, 7);
  EXPECT_EQ(progress_.position_, 4);
  EXPECT_EQ(progress_.shown_, (std::vector<bool>{true, false}));
}

// Most rows break more than one condition at once, so the message shows which check comes first.
// The first row has no default, an empty list and no source, and must report the default. The
// order is default operator, operator list, source named, source present, header end.
TEST_F(RunTest, InputChecksInTheirOrder) {
  WriteFile("noheader.adi", "ADIF export\r\n<call:5>QX2AA <eor>\r\n");
  WriteFile("late.adi", "x\r\n<eo\x1ah>\r\n");
  fs::create_directories(folder_ / "folder.adi");
  struct Row {
    const char* name;
    bool useField, useDefault;
    std::vector<std::string> operators;
    std::string defaultOperator, source, message;
  } rows[] = {
      {"no default beats everything", true, true, {}, "", "", kNoDefaultOperatorMessage},
      {"empty list", true, false, {}, "", "", kEmptyOperatorListMessage},
      {"operator field off skips both", false, true, {}, "", "", kNoSourceMessage},
      {"missing source", false, true, {}, "", Path("none.adi"), kSourceMissingMessage},
      {"a folder is no file", false, true, {}, "", Path("folder.adi"), kSourceMissingMessage},
      {"no header end", true, true, {"A"}, "A", Path("noheader.adi"), kNoHeaderEndMessage},
      {"header end cut by a ctrl-z", false, false, {}, "", Path("late.adi"), kNoHeaderEndMessage},
      {"a space is a default", true, true, {"A"}, " ", Path("none.adi"), kSourceMissingMessage},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The initialisers follow the member order of OperatorSettings: field switch, default switch,
    // list, default. The fixture's settings_ are left alone, so no row affects another.
    const OperatorSettings settings{row.useField, row.useDefault, row.operators,
                                    row.defaultOperator};
    const RunResult result = RunConversion(conversion_, {row.source, {}}, settings, progress_);
    EXPECT_EQ(result.refusal, row.message);
  }
  // No refused run may leave an output behind, so the folder holds just the three entries made
  // above.
  EXPECT_EQ(Files(), (std::vector<std::string>{"folder.adi", "late.adi", "noheader.adi"}));
}

// The header's end is looked for while the header is copied: the source is read only once. A
// Ctrl-Z ends the input only where nothing but blanks and line ends follows it.
TEST_F(RunTest, HeaderEndAnywhereInFrontOfTheEnd) {
  settings_.UseOperatorField = false;
  struct Row {
    const char* name;
    // The row with a NUL gives its length, 6, because a string built from the literal alone would
    // end at the leading NUL. In "<<eoh>" the second "<" must start the match afresh after the
    // first one led nowhere.
    std::string bytes;
    bool found;
  } rows[] = {
      {"plain", "x\r\n<eoh>\r\n", true},
      {"any case", "<EoH>", true},
      {"after a ctrl-z that does not end the input", "x\x1a<eoh>", true},
      {"cut in two by a ctrl-z", "x <eo\x1ah>", false},
      {"only a closing ctrl-z after it", "x\r\n<eoh>\x1a\r\n", true},
      {"missing", "x <eo h>", false},
      {"cut by a line end", "x <eo\r\nh>", false},
      {"after a nul", std::string("\0<eoh>", 6), true},
      {"overlapping start", "<<eoh>", true},
  };
  for (const Row& row : rows) {
    // Each source runs both with a sink that records and with NoProgress, since the search for the
    // header end must give the same answer whether or not progress is shown.
    for (const bool shown : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (shown ? ", progress shown" : ", no progress"));
      WriteFile("h.adi", row.bytes);
      RecordingProgress recording;
      NoProgress none;
      // The two sinks are unrelated types, so one is cast to the base class to give the
      // conditional expression a common type. Both objects live to the end of the loop body, as
      // the reference needs.
      ProgressSink& progress = shown ? static_cast<ProgressSink&>(recording) : none;
      const RunResult result = RunConversion(conversion_, {Path("h.adi"), {}}, settings_, progress);
      EXPECT_EQ(result.refusal, row.found ? "" : kNoHeaderEndMessage);
      EXPECT_EQ(fs::exists(Path("h_new.adi")), row.found);
      // Removed so that the existence check of the next pass cannot be met by this pass's output.
      // Where the run was refused there is nothing to remove, and that is no error.
      fs::remove(Path("h_new.adi"));
    }
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"h.adi"}));
}

// An output that would destroy its source, or that is a folder, is refused before anything is
// written: the window gets this check as well as the command line.
TEST_F(RunTest, OutputThatIsTheSourceOrAFolderIsRefused) {
  settings_.UseOperatorField = false;
  const std::string log = std::string(kHeader) + "<call:5>QX2AA <eor>\r\n";
  WriteFile("log.adi", log);
  // The folder must exist for "sub/../log.adi" to resolve to the source on a POSIX system.
  fs::create_directories(folder_ / "sub");
  struct Row {
    const char* name;
    // Run inside the loop and not while the table is built: several rows create the same name,
    // log_new.adi, and each may find only its own link or folder there.
    std::function<void()> arrange;
    std::string output;  // empty: the derived one
    std::string message;
  } rows[] = {
    {"the output named as the source", [] {}, Path("log.adi"),
     "cannot write " + Path("log.adi") + ": it is the same file as the source " + Path("log.adi")},
    {"the source by another path", [] {}, Path("sub/../log.adi"),
     "cannot write " + Path("sub/../log.adi") + ": it is the same file as the source " +
         Path("log.adi")},
#if !defined(_WIN32)  // Windows: links of its own, in tests/windows
    {"a symbolic link to the source where the output goes",
     [this] { fs::create_symlink("log.adi", folder_ / "log_new.adi"); }, "",
     "cannot write " + Path("log_new.adi") + ": it is the same file as the source " +
         Path("log.adi")},
#endif
    {"a hard link to the source where the output goes",
     [this] { fs::create_hard_link(folder_ / "log.adi", folder_ / "log_new.adi"); }, "",
     "cannot write " + Path("log_new.adi") + ": it is the same file as the source " +
         Path("log.adi")},
    {"a folder where the output goes", [this] { fs::create_directory(folder_ / "log_new.adi"); },
     "", "cannot write " + Path("log_new.adi") + ": Is a directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.arrange();
    const RunResult result =
        RunConversion(conversion_, {Path("log.adi"), row.output}, settings_, progress_);
    EXPECT_EQ(result.refusal, row.message);
    // A refusal must come before the output is opened for writing, because through a link that
    // would empty the source itself.
    EXPECT_EQ(ReadFile(Path("log.adi")), log);
    // Removing a symbolic or hard link drops only that name, not the source's contents. The folder
    // goes too, as it is empty, and in the first rows the name does not exist, which is no error.
    fs::remove(folder_ / "log_new.adi");
    EXPECT_EQ(Files(), (std::vector<std::string>{"log.adi", "sub"}));
  }
}

#if !defined(_WIN32)
// Permission bits, a file size limit, FIFOs and names that fill a POSIX disk's limit; Windows
// outputs take the folder's permissions, and tests/windows holds the counterparts of the rest
// (a run that ends early, a pipe for a source, paths past 260 characters).

// As cp does: a new output has the source's permission bits, under the umask, so names and
// QTHs in a private log stay private.
TEST_F(RunTest, OutputTakesTheSourcesPermissions) {
  settings_.UseOperatorField = false;
  struct Row {
    unsigned source;
    unsigned umask;
    // The source's bits minus those in the umask. For 0644 under 027 the umask takes away read for
    // others and leaves 0640; 0600 under 022 loses nothing.
    unsigned output;
  } rows[] = {{0600, 022, 0600}, {0640, 022, 0640}, {0644, 027, 0640}, {0755, 022, 0755}};
  // The umask can be read only by setting it, so the old value is fetched with a dummy 0 and put
  // back after the loops.
  const mode_t saved = ::umask(0);
  for (const Row& row : rows) {
    // Both ways of building an output are tried, as each creates its file differently and must
    // arrive at the same bits.
    for (FileSystem* files : {&RealFileSystem(), &NamedTemporaryFileSystem()}) {
      // The trace prints the modes in decimal: 0600 under 022 appears as "384 under 18".
      SCOPED_TRACE(std::to_string(row.source) + " under " + std::to_string(row.umask) +
                   (files == &RealFileSystem() ? "" : ", named temporary file"));
      ::umask(static_cast<mode_t>(row.umask));
      WriteFile("log.adi", std::string(kHeader));
      // The previous output goes first, so that the bits checked belong to a newly made file and
      // not to one that was replaced.
      fs::remove(Path("log_new.adi"));
      fs::permissions(Path("log.adi"), static_cast<fs::perms>(row.source));
      (void)RunConversion(conversion_, {Path("log.adi"), {}}, settings_, progress_, *files);
      struct stat info {};
      ASSERT_EQ(::stat(Path("log_new.adi").c_str(), &info), 0);
      // st_mode also holds the file type; the mask leaves the nine permission bits.
      EXPECT_EQ(info.st_mode & 0777, row.output);
    }
  }
  ::umask(saved);
}

// Where the disk refuses unnamed files, the output is built under a named temporary file: it
// goes whatever ends the run, and its short fixed name leaves the longest output name usable.
TEST_F(RunTest, NamedTemporaryFilesLeaveNothingBehind) {
  FileSystem& named = NamedTemporaryFileSystem();
  settings_.UseOperatorField = false;
  WriteFile("log.adi", std::string(kHeader) + "<call:5>QX2AA <eor>\r\n<mode:3>PSK <eor>\r\n");
  // An output from earlier, whose contents must survive both the failed and the refused run.
  WriteFile("log_new.adi", "precious");
  {
    // Sixteen bytes are fewer than the output's header alone needs, so the run fails while
    // writing. The block ends the limit before the next WriteFile.
    const FileSizeLimit full(16);
    // A failed write does not come back as a refusal in the result: the message reaches the test
    // through ErrorOf.
    EXPECT_EQ(
        testing::ErrorOf([&] {
          (void)RunConversion(conversion_, {Path("log.adi"), {}}, settings_, progress_, named);
        }),
        "cannot write " + Path("log_new.adi") + ": File too large");
  }
  // This source begins with text and has no header end, so the run is refused rather than broken
  // off by the disk. Both ways of ending early must leave no temporary file.
  WriteFile("none.adi", "no header\r\n");
  EXPECT_EQ(RunConversion(conversion_, {Path("none.adi"), {}}, settings_, progress_, named).refusal,
            kNoHeaderEndMessage);
  EXPECT_EQ(Files(), (std::vector<std::string>{"log.adi", "log_new.adi", "none.adi"}));
  EXPECT_EQ(ReadFile(Path("log_new.adi")), "precious");

  // After the two unsuccessful runs a normal one must still replace the old output, and leave no
  // temporary name either.
  WriteFile("log.adi", std::string(kHeader) + "<call:5>QX2AA <eor>\r\n");
  (void)RunConversion(conversion_, {Path("log.adi"), {}}, settings_, progress_, named);
  EXPECT_NE(ReadFile(Path("log_new.adi")).find("<call:5>QX2AA"), std::string::npos);
  EXPECT_EQ(Files(), (std::vector<std::string>{"log.adi", "log_new.adi", "none.adi"}));
}

// A name of 250 bytes gives an output name of 254, one short of the limit: both ways of
// building the output can make it.
TEST_F(RunTest, TheLongestNamesConvert) {
  settings_.UseOperatorField = false;
  // 246 letters and ".adi" make the 250 bytes of the source name; "_new" adds 4 for the output. A
  // temporary name formed by lengthening the output's name could go past the limit.
  const std::string name(246, 'x');
  WriteFile(name + ".adi", std::string(kHeader) + "<call:5>QX2AA <eor>\r\n");
  for (FileSystem* files : {&RealFileSystem(), &NamedTemporaryFileSystem()}) {
    SCOPED_TRACE(files == &RealFileSystem() ? "unnamed" : "named temporary file");
    fs::remove(Path(name + "_new.adi"));
    const RunResult result =
        RunConversion(conversion_, {Path(name + ".adi"), {}}, settings_, progress_, *files);
    EXPECT_EQ(result.counts.records, 1u);
    EXPECT_EQ(Files(), (std::vector<std::string>{name + ".adi", name + "_new.adi"}));
  }
}

// A FIFO is read once, as it comes: it has no line count ahead, and the bar shows no maximum.
TEST_F(RunTest, AFifoSourceIsConvertedWithoutALineCount) {
  settings_.UseOperatorField = false;
  ASSERT_EQ(::mkfifo(Path("pipe.adi").c_str(), 0600), 0);
  // Opening a FIFO for writing waits until a reader opens it, so the writer needs a thread of its
  // own while RunConversion reads on this one.
  std::thread writer([this] {
    std::ofstream(Path("pipe.adi"), std::ios::binary)
        << kHeader << "<call:5>QX2AA <eor>\r\n<call:5>QX3BB <eor>\r\n";
  });
  const RunResult result =
      RunConversion(conversion_, {Path("pipe.adi"), Path("out.adi")}, settings_, progress_);
  // Joined before any check, because a std::thread destroyed while still joinable ends the
  // process.
  writer.join();
  EXPECT_EQ(result.refusal, "");
  EXPECT_EQ(result.counts.records, 2u);
  // The sink starts at -1, so 0 proves that the run did set a maximum, one that stands for no
  // known count.
  EXPECT_EQ(progress_.maximum_, 0);
}
#endif

// A name ending in .adi or .ADI gets "_new" in front of that ending, which keeps its case, and
// inner dots stay: log.2004.adi gives log.2004_new.adi. Any other name here is cut at its first
// dot, so log.2004.txt gives log_new.adi. Dots in folder names do not count, as my.logs shows.
TEST(DeriveOutputPath, NamesTheOutputBesideTheSource) {
  struct Row {
    const char* source;
    const char* output;
  } rows[] = {
      {"/data/log.adi", "/data/log_new.adi"},
      {"/data/LOG.ADI", "/data/LOG_new.ADI"},
      {"/data/log.2004.adi", "/data/log.2004_new.adi"},
      {"/data/log.txt", "/data/log_new.adi"},
      {"/data/log.2004.txt", "/data/log_new.adi"},
      {"/data/log.adif", "/data/log_new.adi"},
      {"/data/log", "/data/log_new.adi"},
      {"/data/my.logs/log.txt", "/data/my.logs/log_new.adi"},
      {"/data/my.logs/log", "/data/my.logs/log_new.adi"},
      {"log", "log_new.adi"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    EXPECT_EQ(DeriveOutputPath(row.source), row.output);
  }
}

TEST_F(RunTest, HeaderCopy) {
  struct Row {
    const char* name;
    std::string source;
    // Text after the tag up to the first "<" stays in the header. In the log on one line, the
    // blank before <eoh> and the one behind it both survive, which gives two blanks after 1.0, and
    // the records start at the next "<".
    std::string output;
  } rows[] = {
      {"header lines kept, end tag on a line of its own", kHeader,
       "ADIF export\r\n<adif_ver:3>1.0\r\n\r\n" + std::string(kConverterLine) + "\r\n<eoh>\r\n"},
      {"text after eoh without < stays in the header", "x<eoh> y\r\n",
       "x y\r\n" + std::string(kConverterLine) + "\r\n<eoh>\r\n"},
      {"a record on the header-end line starts the records", "<eoh><call:5>QX2AA\r\n<eor>\r\n",
       "\r\n" + std::string(kConverterLine) +
           "\r\n<eoh>\r\n"
           "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n"},
      {"a log written on one line", "<adif_ver:3>1.0 <eoh> <call:5>QX2AA <eor> <call:5>QX3BB <eor>",
       "<adif_ver:3>1.0  \r\n" + std::string(kConverterLine) +
           "\r\n<eoh>\r\n"
           "<call:5>QX2AA \r\n   <eor> \r\n   \r\n   \r\n"
           "<call:5>QX3BB \r\n   <eor>\r\n   \r\n   \r\n"},
  };
  settings_.UseOperatorField = false;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFile("h.adi", row.source);
    ASSERT_EQ(RunConversion(conversion_, {Path("h.adi"), {}}, settings_, progress_).refusal, "");
    EXPECT_EQ(ReadFile(Path("h_new.adi")), row.output);
  }
}

// A line break inside a declared value of a header field is part of the value and keeps its
// bytes; every other header line break becomes CR LF.
TEST_F(RunTest, HeaderValuesKeepTheirLineBreaks) {
  // What follows the copied header in each case: the converter's line and a new <eoh>. The header
  // text in front of it always gets a CR LF of its own, even where it already ends in a line
  // break.
  const std::string tail = std::string(kConverterLine) + "\r\n<eoh>\r\n";
  struct Row {
    const char* name;
    std::string source;
    // Lengths decide which breaks survive. In "<a:7>1\n2\r\n345" the value is 7 bytes, up to the
    // 4, so both breaks inside it stay. In "<a:4><b:9>" the value is "<b:9", so b is no field;
    // otherwise its 9 bytes would cover the next LF, which is expected to become CR LF.
    std::string header;  // the output in front of the converter's line
  } rows[] = {
      {"an lf inside a value", "<programid:14>Cloudlog\n12345<eoh>\n",
       "<programid:14>Cloudlog\n12345\r\n"},
      {"a cr lf inside a value", "<programid:10>Cloudlog\r\n<eoh>\r\n",
       "<programid:10>Cloudlog\r\n\r\n"},
      {"a lone cr inside a value", "x <a:3>1\r2\r<eoh>\r", "x <a:3>1\r2\r\n\r\n"},
      {"a value that takes the cr of a cr lf keeps the lf as well", "<a:2>1\r\n<b:1>2\n<eoh>\n",
       "<a:2>1\r\n<b:1>2\r\n\r\n"},
      {"lf line ends outside values become cr lf", "ADIF export\n<adif_ver:5>3.1.0\n<eoh>\n",
       "ADIF export\r\n<adif_ver:5>3.1.0\r\n\r\n"},
      {"a value over two line ends", "<a:7>1\n2\r\n345\r\n<eoh>\r\n", "<a:7>1\n2\r\n345\r\n\r\n"},
      {"a tag cut by a line end is no tag", "<a:\n3>1\n2\n<eoh>\n", "<a:\r\n3>1\r\n2\r\n\r\n"},
      {"a type letter in the tag", "<a:3:S>1\n2\n<eoh>\n", "<a:3:S>1\n2\r\n\r\n"},
      {"a value read past is text: its < is no tag", "<a:4><b:9>\nx\n<eoh>\n",
       "<a:4><b:9>\r\nx\r\n\r\n"},
      {"an eoh inside a declared value still ends the header", "<a:9>1\n<eoh>\n", "<a:9>1\n\r\n"},
  };
  settings_.UseOperatorField = false;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFile("h.adi", row.source + "<call:5>QX2AA <eor>\r\n");
    const RunResult result = RunConversion(conversion_, {Path("h.adi"), {}}, settings_, progress_);
    ASSERT_EQ(result.refusal, "");
    // Some of these sources start with "<", which alone must not count as a missing header when an
    // <eoh> comes before the first record's end.
    EXPECT_FALSE(result.counts.noHeader);
    EXPECT_EQ(ReadFile(Path("h_new.adi")),
              row.header + tail + "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n");
  }
}

// A log without "<eoh>" whose first byte other than a byte-order mark, blanks and line ends
// is "<" has no header: its records are converted from that "<" on, as they would be after a
// header, and the output's header is the converter's line alone.
TEST_F(RunTest, ALogWithoutAHeaderIsConvertedFromItsFirstField) {
  const std::string header = std::string(kConverterLine) + "\r\n<eoh>\r\n";
  // Telling that there is no header reads all of a first record: this one is larger than a
  // read, and than a record that keeps its list of fields while it grows.
  std::string large;
  for (int i = 0; i < 40000; ++i) large += "<call:5>QX2AA <rst_sent:3>599\n";
  struct Row {
    const char* name;
    std::string source;
    // Written out separately because the source may have a byte-order mark, blanks or line ends in
    // front that must not reach the output.
    std::string records;  // the same records after a header
    std::string firstPlace;
  } rows[] = {
      {"lf line ends", "<call:5>QX2AA <band:3>20M\n<comment:1:x>1 <eor>\n<call:5>QX3BB <eor>\n",
       "<call:5>QX2AA <band:3>20M\n<comment:1:x>1 <eor>\n<call:5>QX3BB <eor>\n",
       "line 2: comment length '1:x'"},
      {"cr lf line ends",
       "<call:5>QX2AA <band:3>20M\r\n<comment:1:x>1 <eor>\r\n<call:5>QX3BB <eor>\r\n",
       "<call:5>QX2AA <band:3>20M\r\n<comment:1:x>1 <eor>\r\n<call:5>QX3BB <eor>\r\n",
       "line 2: comment length '1:x'"},
      {"a byte-order mark and a blank line",
       "\xEF\xBB\xBF\r\n<call:5>QX2AA <comment:1:x>1 <eor>\r\n",
       "<call:5>QX2AA <comment:1:x>1 <eor>\r\n", "line 2: comment length '1:x'"},
      {"a byte-order mark right in front", "\xEF\xBB\xBF<call:5>QX2AA <comment:1:x>1 <eor>",
       "<call:5>QX2AA <comment:1:x>1 <eor>", "line 1: comment length '1:x'"},
      {"spaces, tabs and blank lines in front",
       " \t\r\n\n\r \t<call:5>QX2AA <comment:1:x>1 <eor>\r\n",
       "<call:5>QX2AA <comment:1:x>1 <eor>\r\n", "line 4: comment length '1:x'"},
      {"tabs between fields", "<call:5>QX2AA\t<mode:3>PSK\t<comment:1:x>1\t<eor>\r\n",
       "<call:5>QX2AA\t<mode:3>PSK\t<comment:1:x>1\t<eor>\r\n", "line 1: comment length '1:x'"},
      {"a value over a line end", "<comment:1:x>1 <notes:4>a\r\nb <eor>\r\n",
       "<comment:1:x>1 <notes:4>a\r\nb <eor>\r\n", "line 1: comment length '1:x'"},
      {"one record without eor", "<call:5>QX2AA\r\n<comment:1:x>1",
       "<call:5>QX2AA\r\n<comment:1:x>1", ""},
      {"a large first record", large + "<comment:1:x>1 <eor>\n<call:5>QX3BB <eor>\n",
       large + "<comment:1:x>1 <eor>\n<call:5>QX3BB <eor>\n", "line 40001: comment length '1:x'"},
      {"a large record without eor", large + "<comment:1:x>1", large + "<comment:1:x>1", ""},
      {"an eoh after the first record is record text",
       "<comment:1:x>1 <eor>\r\n<eoh>\r\n<call:5>QX3BB <eor>\r\n",
       "<comment:1:x>1 <eor>\r\n<eoh>\r\n<call:5>QX3BB <eor>\r\n", "line 1: comment length '1:x'"},
  };
  settings_.UseOperatorField = false;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The expected text comes from the converter itself: the same records behind a plain header.
    // Convert uses log.adi, so it does not touch the n.adi written below.
    const std::string expected = header + Convert("ADIF export\r\n<eoh>\r\n" + row.records);
    // Checked before the next run, which replaces the counts in conversion_.
    EXPECT_FALSE(conversion_.Counts.noHeader);
    WriteFile("n.adi", row.source);
    const RunResult result = RunConversion(conversion_, {Path("n.adi"), {}}, settings_, progress_);
    ASSERT_EQ(result.refusal, "");
    EXPECT_TRUE(result.counts.noHeader);
    EXPECT_EQ(ReadFile(Path("n_new.adi")), expected);
    EXPECT_EQ(result.counts.unusablePlaces, row.firstPlace.empty()
                                                ? std::vector<std::string>{}
                                                : std::vector<std::string>{row.firstPlace});
  }
}

// Every other log without "<eoh>" is refused, and one that starts with "<" but ends its header
// before its first record has a header.
TEST_F(RunTest, OnlyALogThatStartsWithAFieldMayLackAHeader) {
  struct Row {
    const char* name;
    std::string source;
    const char* refusal;
    // True only where a log was converted without a header. A refused log leaves it false,
    // although it lacks the header end as well.
    bool noHeader;
  } rows[] = {
      {"text first", "ADIF export\r\n<call:5>QX2AA <eor>\r\n", kNoHeaderEndMessage, false},
      {"empty", "", kNoHeaderEndMessage, false},
      {"blanks only", " \r\n\t\n", kNoHeaderEndMessage, false},
      {"a byte-order mark only", "\xEF\xBB\xBF\r\n", kNoHeaderEndMessage, false},
      {"half a byte-order mark", "\xEF\xBB<call:5>QX2AA <eor>\r\n", kNoHeaderEndMessage, false},
      {"a byte-order mark after a space", " \xEF\xBB\xBF<call:5>QX2AA <eor>\r\n",
       kNoHeaderEndMessage, false},
      {"a nul first", std::string("\0<call:5>QX2AA <eor>\r\n", 22), kNoHeaderEndMessage, false},
      {"a header of fields", "<adif_ver:5>3.1.0\r\n<eoh>\r\n<call:5>QX2AA <eor>\r\n", "", false},
      {"a header of fields on the record's line", "<adif_ver:5>3.1.0 <EOH> <call:5>QX2AA <eor>\r\n",
       "", false},
      {"a field first", "<call:5>QX2AA <eor>\r\n", "", true},
  };
  settings_.UseOperatorField = false;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFile("n.adi", row.source);
    const RunResult result = RunConversion(conversion_, {Path("n.adi"), {}}, settings_, progress_);
    EXPECT_EQ(result.refusal, row.refusal);
    EXPECT_EQ(result.counts.noHeader, row.noHeader);
    // The message doubles as a flag: an empty one means that the run must have produced an output.
    EXPECT_EQ(fs::exists(Path("n_new.adi")), *row.refusal == '\0');
    fs::remove(Path("n_new.adi"));
  }
}

// Telling whether there is a header reads ahead; however the reads of the source are cut, the
// output is the same.
TEST_F(RunTest, ALogWithoutAHeaderComesOutTheSameHoweverItIsRead) {
  settings_.UseOperatorField = false;
  // One source without a header and one with a header made only of fields, as both begin with "<"
  // and can be told apart only by reading on. The 10-byte value "Cloud\r\nlog" puts a line break
  // where a short read can split it.
  const std::string sources[] = {
      "\xEF\xBB\xBF \r\n<call:5>QX2AA <notes:9>Tom, Oslo <eor>\r\n<call:5>QX3BB <eor>\r\n",
      "<adif_ver:5>3.1.0 <programid:10>Cloud\r\nlog <eoh>\r\n<call:5>QX2AA <eor>\r\n",
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    std::string whole;
    // The first size is larger than either source, so that run reads it in one piece and sets the
    // reference. The small sizes then cut the byte-order mark, tags, values and CR LF pairs at
    // changing places.
    for (const std::size_t chunk :
         {std::size_t{1} << 20, std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{7}}) {
      SCOPED_TRACE(chunk);
      // Made anew for each size, so the count of opens starts from nothing. One open means that
      // the look ahead is not paid for by reading the source again.
      testing::MemoryFileSystem files;
      files.AddFile("/logs/log.adi", source);
      files.SetReadChunk(chunk);
      const RunResult result =
          RunConversion(conversion_, {"/logs/log.adi", ""}, settings_, progress_, files);
      ASSERT_EQ(result.refusal, "");
      const std::string output = files.Contents("/logs/log_new.adi").value_or("");
      if (whole.empty()) whole = output;
      EXPECT_EQ(output, whole);
      EXPECT_EQ(files.Traffic().opens, 1);
    }
    // Guards the comparisons above: a missing output is turned into an empty string, and empty
    // strings would all agree with one another.
    EXPECT_NE(whole.find("<call:5>QX2AA"), std::string::npos);
  }
}

TEST_F(RunTest, RecordsAreGatheredFromLines) {
  settings_.UseOperatorField = false;
  struct Row {
    const char* name;
    std::string records;
    // A converted record takes four lines, the last three indented by three spaces, and a record
    // with few fields leaves indented lines empty. Leftover text without a field, such as "end",
    // is dropped, but a last record without <eor> is copied with its PSK unchanged.
    std::string output;
  } rows[] = {
      {"three lines", "<call:5>QX2AA <band:3>20M\r\n<mode:3>SSB\r\n<eor>\r\n",
       "<call:5>QX2AA \r\n   <band:3>20M \r\n   <mode:3>SSB \r\n   <eor>\r\n"},
      {"upper-case end tag", "<call:5>QX2AA <EOR>\r\n",
       "<call:5>QX2AA \r\n   <EOR>\r\n   \r\n   \r\n"},
      {"lf line ends", "<call:5>QX2AA\n<eor>\n<call:5>QX3BB\n<eor>\n",
       "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n<call:5>QX3BB \r\n   <eor>\r\n   \r\n   \r\n"},
      {"two records on a line stay apart",
       "<call:5>QX2AA <mode:3>PSK <eor><call:5>QX3BB <mode:3>SSB <eor>\r\n",
       "<call:5>QX2AA \r\n   <mode:5>PSK31 \r\n   <eor>\r\n   \r\n"
       "<call:5>QX3BB \r\n   <mode:3>SSB \r\n   <eor>\r\n   \r\n"},
      {"empty line before a record", "\r\n<call:5>QX2AA <eor>\r\n",
       "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n"},
      {"junk after the last record is dropped", "<call:5>QX2AA <eor>\r\n\r\nend\r\n",
       "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n"},
      {"a last record cut short is copied", "<call:5>QX2AA <eor>\r\n<call:5>QX3BB <mode:3>PSK\r\n",
       "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n"
       "<call:5>QX3BB \r\n   <mode:3>PSK\r\n   \r\n   \r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Convert(kHeader + row.records), row.output);
  }
}

// A Ctrl-Z ends the input only where nothing but blanks, line ends, NULs and more Ctrl-Z
// follow it; anywhere else it is a byte like any other.
TEST_F(RunTest, OnlyAClosingCtrlZEndsTheInput) {
  settings_.UseOperatorField = false;
  struct Row {
    const char* name;
    std::string source;
    // Where a literal goes on with "cd" after \x1a it is split in two, because c and d are hex
    // digits and would be read as part of the escape.
    std::string output;  // after the converter's header
  } rows[] = {
      {"in a value it stays in the value, later records are converted",
       std::string(kHeader) + "<band:3>40M <comment:9>ab\x1a"
                              "cd 7.0 <eor>\r\n<call:5>QX3BB <mode:3>PSK <eor>\r\n",
       "<band:3>40M \r\n   <comment:9>ab\x1a"
       "cd 7.0 \r\n   <eor>\r\n   \r\n"
       "<call:5>QX3BB \r\n   <mode:5>PSK31 \r\n   <eor>\r\n   \r\n"},
      {"between records it is stray text",
       std::string(kHeader) + "<call:5>QX2AA <eor>\r\n\x1a<call:5>QX3BB <eor>\r\n",
       "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n"
       "\x1a<call:5>QX3BB \r\n   <eor>\r\n   \r\n   \r\n"},
      {"at the end with blank lines after it",
       std::string(kHeader) + "<call:5>QX2AA <eor>\r\n\x1a\r\n \t\r\n\x1a",
       "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n"},
      {"right after the last end tag", std::string(kHeader) + "<call:5>QX2AA <eor>\x1a",
       "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n"},
      {"a closing ctrl-z cuts a last record short",
       std::string(kHeader) + "<call:5>QX2AA <eor>\r\n<call:5>QX3BB\x1a\r\n",
       "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n<call:5>QX3BB\r\n   \r\n   \r\n   \r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Convert(row.source), row.output);
  }
  // In front of the header end it belongs to the header.
  WriteFile("h.adi", "x\x1ay\r\n<eoh>\r\n<call:5>QX2AA <eor>\r\n");
  ASSERT_EQ(RunConversion(conversion_, {Path("h.adi"), {}}, settings_, progress_).refusal, "");
  // The converter's line is spelled out here instead of taken from kConverterLine, so a change to
  // its text fails this comparison.
  EXPECT_EQ(ReadFile(Path("h_new.adi")),
            "x\x1ay\r\n\r\nConverted by QSOMEND version 1.1.0\r\n<eoh>\r\n"
            "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n");
}

// The record loop reads nothing past the end of the input: a last record cut off on the
// header-end line is written as the same record is anywhere else.
TEST_F(RunTest, AnUnfinishedLastRecordComesOutTheSameWhereverItStands) {
  settings_.UseOperatorField = false;
  // The notes declare 13 bytes but only the 9 of "Tom, Rive" are there. The input ends inside the
  // value, and the declared length is written back as it stood.
  const std::string record = "<call:5>QX4AB <notes:13>Tom, Rive";
  const std::string written = "<call:5>QX4AB \r\n   <notes:13>Tom, Rive\r\n   \r\n   \r\n";
  struct Row {
    const char* name;
    std::string source;
  } rows[] = {
      {"after the header end on the last line", "hdr\r\n<eoh>" + record},
      {"on a line of its own without a line end", "hdr\r\n<eoh>\r\n" + record},
      {"on a line of its own with a line end", "hdr\r\n<eoh>\r\n" + record + "\r\n"},
      {"after the header end, closed by a ctrl-z", "hdr\r\n<eoh>" + record + "\x1a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Convert(row.source), written);
    // The same flag is expected in all four places, so a caller can warn of the unfinished record
    // wherever it stood.
    EXPECT_TRUE(conversion_.Counts.unterminatedCopied);
  }
}

TEST_F(RunTest, DeclaredValuesStayByteExact) {
  settings_.UseOperatorField = false;
  struct Row {
    const char* name;
    std::string records;
    // In the first row the notes hold 16 bytes: the name loses its trailing space, while the QTH
    // keeps its two and is declared as 10, followed by the usual separating space. In the last row
    // the 20 bytes of notes, "Tom <comment:5>hello", take in a whole field, and the record is not
    // converted.
    std::string output;
  } rows[] = {
      {"qth with trailing spaces keeps the mode apart",
       "<call:5>QX2AA <mode:3>PSK <notes:16>Tom , Riverton  \r\n<eor>\r\n",
       "<call:5>QX2AA <name:3>Tom \r\n   <qth:10>Riverton   \r\n   <mode:5>PSK31 \r\n   <eor>\r\n"},
      {"a line break inside a value is kept",
       "<call:5>QX2AA <comment:11>first\r\nline\r\n<eor>\r\n",
       "<call:5>QX2AA \r\n   <comment:11>first\r\nline \r\n   <eor>\r\n   \r\n"},
      {"a value running into eor is written untouched",
       "<band:3>40M <notes:20>Tom <comment:5>hello <qso_date:8>20040101 <eor>\r\n",
       "<band:3>40M <notes:20>Tom <comment:5>hello \r\n   <qso_date:8>20040101 \r\n   <eor>\r\n   "
       "\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Convert(kHeader + row.records), row.output);
  }
  // The untouched record's band was not read.
  EXPECT_EQ(conversion_.BandText, "");
  EXPECT_EQ(conversion_.Counts.passedThrough, 1U);
}

TEST_F(RunTest, BandCarriesOverFromRecordToRecordAndRunToRun) {
  settings_.UseOperatorField = false;
  // Only the effect on conversion_ matters here. The next run has no band field, so the 40M read
  // in this one must still be in force when 7.025 is found in the comment.
  Convert(std::string(kHeader) + "<band:3>40M <eor>\r\n");
  EXPECT_EQ(Convert(std::string(kHeader) + "<comment:5>7.025 <eor>\r\n"),
            "<freq:5>7.025 \r\n   <eor>\r\n   \r\n   \r\n");
}

#if !defined(_WIN32)  // a file size limit; tests/windows has an output abandoned on Windows
TEST_F(RunTest, FailedRunLeavesTheOutputAsItWas) {
  settings_.UseOperatorField = false;
  WriteFile("log.adi", std::string(kHeader) + "<call:5>QX2AA <eor>\r\n<mode:3>PSK <eor>\r\n");
  WriteFile("out.adi", "precious");
  // The output cannot grow as it is written.
  {
    // The header alone exceeds 16 bytes, so no complete output can be written. Both input files
    // are written before the limit starts.
    const FileSizeLimit full(16);
    EXPECT_EQ(testing::ErrorOf([&] {
                (void)RunConversion(conversion_, {Path("log.adi"), Path("out.adi")}, settings_,
                                    progress_);
              }),
              "cannot write " + Path("out.adi") + ": File too large");
  }
  EXPECT_EQ(ReadFile(Path("out.adi")), "precious");
  EXPECT_EQ(Files(), (std::vector<std::string>{"log.adi", "out.adi"}));
  // The progress display must be hidden on the failing path too, not just after a complete run.
  // Only the last entry counts, since shown_ gathers entries over runs.
  EXPECT_EQ(progress_.shown_.back(), false);
  // A later run starts afresh and replaces the output.
  (void)RunConversion(conversion_, {Path("log.adi"), Path("out.adi")}, settings_, progress_);
  EXPECT_EQ(ReadFile(Path("out.adi")), "ADIF export\r\n<adif_ver:3>1.0\r\n\r\n" +
                                           std::string(kConverterLine) +
                                           "\r\n<eoh>\r\n"
                                           "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n"
                                           "<mode:5>PSK31 \r\n   <eor>\r\n   \r\n   \r\n");
}
#endif

// Fields left as they stood are named by the source line their "<" stands on, counted from
// the first line of the file, however the records lie on the lines.
TEST_F(RunTest, FieldsLeftAsTheyStoodAreNamedByTheirSourceLine) {
  settings_.UseOperatorField = false;
  WriteFile("log.adi",
            "ADIF export\r\n"                                                    // 1
            "<eoh><call:5>QX1AA <comment:5:S>hello <eor>\r\n"                    // 2
            "<call:5>QX2AA <band:3>20M\r\n"                                      // 3
            "<mode:x>PSK\r\n"                                                    // 4
            "<notes:-2> <eor>\r\n"                                               // 5
            "\r\n"                                                               // 6
            "<call:5>QX3AA <mode:y>SSB <eor><call:5>QX4AA <band:>20M <eor>\r\n"  // 7
            "<call:5>QX5AA <app_x_memo:11>first\r\n"                             // 8
            "line <comment:5:S>hello <eor>\r\n"                                  // 9
            "<comment:5>hello\r\n"                                               // 10
            "<notes:-2>x <mode:x>PSK <eor>\r\n");                                // 11
  const std::vector<std::string> places = {"line 2: comment length '5:S'",
                                           "line 4: mode length 'x'", "line 5: notes length '-2'",
                                           "line 7: mode length 'y'", "line 7: band length ''"};
  const RunResult result =
      RunConversion(conversion_, {Path("log.adi"), Path("out.adi")}, settings_, progress_);
  EXPECT_EQ(result.counts.records, 6U);
  EXPECT_EQ(result.counts.unusableLengths, 8U);
  EXPECT_EQ(result.counts.unusablePlaces, places);
  // The last record's two: the notes keep the place they came with after the comment went.
  settings_.UseOperatorField = false;
  EXPECT_EQ(
      Convert(std::string(kHeader) +
              "<call:5>QX1AA\r\n<comment:5>hello\r\n<notes:-2>x <mode:x>PSK <eor>\r\n"),
      "<call:5>QX1AA <notes:-2>x \r\n   <mode:x>PSK \r\n   <comment:5>hello \r\n   <eor>\r\n");
  EXPECT_EQ(conversion_.Counts.unusablePlaces,
            (std::vector<std::string>{"line 6: notes length '-2'", "line 6: mode length 'x'"}));
}

// The derived name would be log_new.adi. The folder list shows that a given path takes its place
// and that no second output appears.
TEST_F(RunTest, OutputPathCanBeGiven) {
  settings_.UseOperatorField = false;
  WriteFile("log.txt", std::string(kHeader) + "<call:5>QX2AA <eor>\r\n");
  const RunResult result =
      RunConversion(conversion_, {Path("log.txt"), Path("other.adi")}, settings_, progress_);
  EXPECT_EQ(result.outputPath, Path("other.adi"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"log.txt", "other.adi"}));
}

// The band in force is the last one read from a record that was converted: a band whose
// length cannot be used, and a record copied as it stands, leave it as it was.
TEST_F(RunTest, TheBandInForceIsTheLastOneReadFromAConvertedRecord) {
  settings_.UseOperatorField = false;
  // Stands for a band left by an earlier run, stored without its "M". The first record must
  // replace it with "40".
  conversion_.BandText = "20";
  EXPECT_EQ(Convert(std::string(kHeader) + "<band:3>40M <eor>\r\n"
                                           "<band:>20M <comment:5>7.025 <eor>\r\n"
                                           "<band:3>20M <notes:20>Tom <comment:5>hello <eor>\r\n"
                                           "<comment:5>7.030 <eor>\r\n"),
            "<band:3>40M \r\n   <eor>\r\n   \r\n   \r\n"
            "<band:>20M \r\n   <freq:5>7.025 \r\n   <eor>\r\n   \r\n"
            "<band:3>20M \r\n   <notes:20>Tom <comment:5>hello \r\n   <eor>\r\n   \r\n"
            "<freq:5>7.030 \r\n   <eor>\r\n   \r\n   \r\n");
  // Had the 20M of the second or third record been taken, the text would end as "20". The second
  // has an empty length, and the third is copied because its notes take in the comment field.
  EXPECT_EQ(conversion_.BandText, "40");
  EXPECT_EQ(conversion_.Counts.frequency, 2U);
  EXPECT_EQ(conversion_.Counts.passedThrough, 1U);
  EXPECT_EQ(conversion_.Counts.unusablePlaces,
            (std::vector<std::string>{"line 5: band length ''"}));
}

// A log with every kind of record in a seeded mix, some with lengths that are wrong on purpose.
std::string MixedLog(unsigned seed, int records) {
  // The generator's sequence for a seed is set by the C++ standard. Indices are taken with % and
  // not with a standard distribution, whose results may differ between libraries, so the same seed
  // gives the same log everywhere.
  std::mt19937 random(seed);
  const std::vector<std::string> bands = {"<band:3>20M ", "<band:3>40M ", "<band:4>160M ", "",
                                          "<band:2>2M "};
  const std::vector<std::string> comments = {"<comment:9>14,025kHz ",
                                             "<comment:13>QRG 7.025 v.QE5XYZ ",
                                             "<comment:8>op QX9OP ",
                                             "<comment:4>tnx ",
                                             "",
                                             "<comment:16>145 500 QSL via QX5MG "};
  const std::vector<std::string> rest = {
      "<notes:13>Jan, Riverton ",        "<mode:3>PSK ",        "<mode:4>psk3 ",
      "<notes:20>Tom <comment:5>hello ", "<qth:10>Riverton   ", ""};
  std::string log = "ADIF export\r\n<eoh>\r\n";
  for (int i = 0; i < records; ++i) {
    // The call declares 5 bytes but has 6, as in QX0ABC, so a letter stands outside the value.
    // Such a length is wrong yet still a usable number, and it is not counted as unusable.
    log += "<call:5>QX" + std::to_string(i % 10) + "ABC ";
    log += bands[random() % bands.size()];
    // About every third record breaks in the middle and every fourth has <eor> on its own line, so
    // a record's line cannot be worked out from its number. Each draw has a statement of its own,
    // which keeps the order of draws certain.
    if (random() % 3 == 0) log += "\r\n";
    log += comments[random() % comments.size()];
    log += rest[random() % rest.size()];
    log += random() % 4 == 0 ? "\r\n<eor>\r\n" : "<eor>\r\n";
  }
  return log;
}

// In a long log the places listed are the first five, in the log's order, each named by the
// line it stands on however far into the file.
TEST_F(RunTest, TheFirstPlacesOfALongLogAreListed) {
  std::string log = MixedLog(9, 2000);
  // Seven faults, two more than are listed, so the test can tell the full count from the shortened
  // list.
  const std::vector<std::string> faults = {
      "<band:>20M ",  "<mode:x>PSK ", "<comment:5:S>hello ", "<notes:-2> ",
      "<mode:x>PSK ", "<band:>20M ",  "<comment:-5>7.025 "};
  std::vector<std::size_t> lines;
  // The first fault goes in after an eighth of the log and the others about a tenth apart, so the
  // seventh lies near three quarters of the way and room is left for skipped records.
  std::size_t from = log.size() / 8;
  for (const std::string& fault : faults) {
    // A record whose notes swallow a field is copied as it stands: none of those.
    std::size_t at = log.find("<call:5>", from);
    // Looks at the text from the record's <call:5> to its <eor> and moves on to the next record
    // while it holds the 20-byte notes. A fault in a copied record would not be reported, and the
    // expected list would be off.
    while (log.substr(at, log.find("<eor>", at) - at).find("<notes:20>") != std::string::npos) {
      at = log.find("<call:5>", at + 1);
    }
    // Goes right in front of <call:5> and so becomes the first field of that record; the number of
    // records stays 2000. Faults are put in from front to back and hold no line break, so line
    // numbers already noted stay right.
    log.insert(at, fault);
    lines.push_back(static_cast<std::size_t>(std::count(
                        log.begin(), log.begin() + static_cast<std::ptrdiff_t>(at), '\n')) +
                    1);
    // Starting well beyond the record just changed keeps two faults out of one record, and keeps
    // the list in the log's order.
    from = at + log.size() / 10;
  }
  WriteFile("log.adi", log);
  std::vector<std::string> places;
  for (std::size_t i = 0; i < kListedPlaces; ++i) {
    const std::string& fault = faults[i];
    const std::size_t colon = fault.find(':');
    // Builds the expected text from the fault itself. For "<comment:5:S>hello " the first colon is
    // at 8 and the ">" at 12, so the name is "comment" and the length the 3 bytes "5:S". For
    // "<band:>20M " the length is empty and shows as ''.
    places.push_back("line " + std::to_string(lines[i]) + ": " + fault.substr(1, colon - 1) +
                     " length '" + fault.substr(colon + 1, fault.find('>') - colon - 1) + "'");
  }
  const RunResult result = RunConversion(conversion_, {Path("log.adi"), {}}, settings_, progress_);
  EXPECT_EQ(result.counts.records, 2000U);
  // Equal to the number of inserted faults, so the mixed log adds none of its own: its wrong
  // lengths are all usable numbers.
  EXPECT_EQ(result.counts.unusableLengths, faults.size());
  EXPECT_EQ(result.counts.unusablePlaces, places);
}

}  // namespace
}  // namespace qsomend
