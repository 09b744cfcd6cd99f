// SPDX-License-Identifier: GPL-3.0-or-later
// Bad input and the user's files through the built `qsomend` binary on the real file system:
// paths that are no file, an output folder that is gone, a line of 100 MB, outputs that would
// destroy a source, FIFOs, devices and standard streams, and a run ended by a signal.
#include "tests/support/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "qsomend/version.h"
#include "tests/support/adif_reader.h"

namespace {

namespace fs = std::filesystem;

using qsomend::testing::CommandLineHarness;
using qsomend::testing::ReadBytes;
using qsomend::testing::WriteBytes;
using Result = qsomend::testing::Outcome;

class CommandLine : public ::testing::Test {
 protected:
  // Runs qsomend in the test's folder; input: a shell command whose output is piped in.
  Result Run(const std::vector<std::string>& arguments, const std::string& input = {}) {
    return cli_.Run(arguments, {input, {}, {}});
  }
  // Runs qsomend with its standard streams redirected as the shell words say ("2>&-",
  // ">>s.adi"), in place of the harness's own.
  Result RunRedirected(const std::string& redirections, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"-c", "exec \"$0\" \"$@\" " + redirections,
                                      CommandLineHarness::Program()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return cli_.Run(words, {{}, {}, "/bin/sh"});
  }
  std::vector<std::string> Others(const std::vector<std::string>& known) {
    return cli_.Others(known);
  }
  // The folder holds exactly known, the files with the bytes given, and the links still as
  // links.
  using Files = std::vector<std::pair<std::string, std::string>>;
  void ExpectFolder(std::vector<std::string> known, const Files& files, const Files& links) {
    for (const auto& [name, bytes] : files) {
      EXPECT_EQ(ReadBytes(dir_ / name), bytes) << name;
      known.push_back(name);
    }
    for (const auto& [link, target] : links) {
      EXPECT_TRUE(fs::is_symlink(dir_ / link)) << link;
      known.push_back(link);
    }
    EXPECT_EQ(Others(known), std::vector<std::string>{});
  }

  CommandLineHarness cli_;
  const std::filesystem::path& dir_ = cli_.Folder();
};

TEST_F(CommandLine, PathsThatAreNoFileAreRefused) {
  fs::create_directory(dir_ / "folder.adi");
  struct Row {
    std::string name;
    std::string source;
  };
  for (const Row& row : {Row{"a missing source", (dir_ / "missing.adi").string()},
                         Row{"a source that is a folder", (dir_ / "folder.adi").string()}}) {
    SCOPED_TRACE(row.name);
    const Result result = Run({"convert", "--no-settings", "--no-operator-field", row.source});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "qsomend: " + row.source + ": Source file not exists!\n");
    EXPECT_EQ(Others({"folder.adi"}), std::vector<std::string>{});
  }
}

// A source that may be there but cannot be looked into is no mistake of the user's: the
// system says why, exit status 1, from convert as from "qsomend PATH" (no mistyped command).
TEST_F(CommandLine, ASourceThatCannotBeLookedIntoFailsWithTheSystemsReason) {
  fs::create_directory(dir_ / "locked");
  WriteBytes(dir_ / "locked" / "log.adi", "<eoh>\r\n<call:5>QX2AA <eor>\r\n");
  fs::permissions(dir_ / "locked", fs::perms::none);
  fs::create_symlink("loop2.adi", dir_ / "loop1.adi");
  fs::create_symlink("loop1.adi", dir_ / "loop2.adi");
  std::string deep;
  while (deep.size() <= 4096) deep += "./";
  deep += "log.adi";
  // Root looks into any folder: the program runs without that power.
  const std::string withoutOverride =
      ::geteuid() == 0 ? "exec setpriv --bounding-set -dac_override,-dac_read_search env " : "";
  struct Row {
    std::string name;
    std::string source;
    std::string reason;
  };
  for (const Row& row : {Row{"a folder without permission", "locked/log.adi", "Permission denied"},
                         Row{"a loop of links", "loop1.adi", "Too many levels of symbolic links"},
                         Row{"a path over 4,096 bytes", deep, "File name too long"}}) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"convert", "--no-settings", "--no-operator-field", row.source},
          std::vector<std::string>{row.source}}) {
      SCOPED_TRACE(row.name + (arguments.size() == 1 ? ", qsomend PATH" : ", convert"));
      const Result result = cli_.Run(arguments, {{}, withoutOverride, {}});
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err, "qsomend: cannot open " + row.source + ": " + row.reason + "\n");
    }
  }
  fs::permissions(dir_ / "locked", fs::perms::owner_all);
  EXPECT_EQ(Others({"locked", "locked/log.adi", "loop1.adi", "loop2.adi"}),
            std::vector<std::string>{});
}

TEST_F(CommandLine, AnOutputFolderThatIsGoneFailsWithoutLeavingFiles) {
  WriteBytes(dir_ / "log.adi", "<eoh>\r\n<call:5>QX2AA <eor>\r\n");
  const Result result = Run({"convert", "--no-settings", "--no-operator-field", "-o",
                             (dir_ / "gone" / "out.adi").string(), (dir_ / "log.adi").string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "qsomend: cannot create " + (dir_ / "gone" / "out.adi").string() +
                            ": No such file or directory\n");
  EXPECT_EQ(Others({"log.adi"}), std::vector<std::string>{});
}

TEST_F(CommandLine, AnExistingOutputStaysWhenTheRunFails) {
  std::string log = "<eoh>\r\n";
  for (int i = 0; i < 200; ++i) log += "<call:5>QX2AA <mode:3>PSK <eor>\r\n";
  WriteBytes(dir_ / "log.adi", log);
  WriteBytes(dir_ / "log_new.adi", "keep me");
  // Files may grow to a few KiB only: writing the output fails half-way.
  const Result result =
      cli_.Run({"convert", "--no-settings", "--no-operator-field", (dir_ / "log.adi").string()},
               {{}, "ulimit -f 4; trap '' XFSZ; ", {}});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("qsomend: ", 0), 0U) << result.err;
  EXPECT_EQ(ReadBytes(dir_ / "log_new.adi"), "keep me");
  EXPECT_EQ(Others({"log.adi", "log_new.adi"}), std::vector<std::string>{});
}

// One line of 100 MB: a record whose one value fills it. The value comes out byte for byte and
// the comment after it is still converted.
TEST_F(CommandLine, AHundredMegabyteLineIsConverted) {
  const std::size_t size = 100u << 20;
  std::string value(size, 'x');
  for (std::size_t i = 0; i < size; i += 4099) value[i] = "<> \xe9:"[i % 5];
  WriteBytes(dir_ / "huge.adi", "<eoh>\r\n<call:5>QX2AA <app_x_memo:" + std::to_string(size) + ">" +
                                    value + " <band:3>20M <comment:12>14.025 hello <eor>\r\n");
  const Result result =
      Run({"convert", "--no-settings", "--no-operator-field", "-q", (dir_ / "huge.adi").string()});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string output = ReadBytes(dir_ / "huge_new.adi");
  const std::string tag = "<app_x_memo:" + std::to_string(size) + ">";
  const auto at = output.find(tag);
  ASSERT_NE(at, std::string::npos);
  EXPECT_TRUE(output.compare(at + tag.size(), size, value) == 0) << "the value changed";
  const auto log = qsomend::testing::ReadAdif(output);
  ASSERT_EQ(log.records.size(), 1u);
  std::vector<std::string> names;
  for (const auto& field : log.records[0].fields) names.push_back(field.name);
  EXPECT_EQ(names, (std::vector<std::string>{"call", "app_x_memo", "band", "freq", "comment"}));
  EXPECT_EQ(log.records[0].fields.back().value, "hello");
}

const std::string kLog = "ADIF export\r\n<eoh>\r\n<call:5>QX2AA <band:3>20M <eor>\r\n";
const std::string kConverted = "ADIF export\r\n\r\n" + std::string(qsomend::kConverterLine) +
                               "\r\n<eoh>\r\n"
                               "<call:5>QX2AA \r\n   <band:3>20M \r\n   <eor>\r\n   \r\n";
const std::vector<std::string> kConvert = {"convert", "--no-settings", "--no-operator-field"};

std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// Every way a command used to replace a source, or one output with another, before reading it:
// refused with the names of both files, and the other sources still convert.
TEST_F(CommandLine, OutputsThatWouldDestroyASourceAreRefused) {
  struct Row {
    std::string name;
    std::vector<std::string> files;                          // made with kLog
    std::vector<std::pair<std::string, std::string>> links;  // link -> target
    std::vector<std::string> arguments;                      // after kConvert
    std::string err;
    std::vector<std::pair<std::string, std::string>> results;  // file -> its bytes
  };
  const std::string here = dir_.filename().string();
  const Row rows[] = {
      {"the output named as the source",
       {"s.adi"},
       {},
       {"-o", "s.adi", "s.adi"},
       "qsomend: cannot write s.adi: it is the same file as the source s.adi\n",
       {{"s.adi", kLog}}},
      {"the source through its folder's parent",
       {"s.adi"},
       {},
       {"-o", "../" + here + "/s.adi", "s.adi"},
       "qsomend: cannot write ../" + here + "/s.adi: it is the same file as the source s.adi\n",
       {{"s.adi", kLog}}},
      {"the source by its absolute path",
       {"s.adi"},
       {},
       {"-o", (dir_ / "s.adi").string(), "s.adi"},
       "qsomend: cannot write " + (dir_ / "s.adi").string() +
           ": it is the same file as the source s.adi\n",
       {{"s.adi", kLog}}},
      {"the source through a symbolic link",
       {"s.adi"},
       {{"link.adi", "s.adi"}},
       {"-o", "link.adi", "s.adi"},
       "qsomend: cannot write link.adi: it is the same file as the source s.adi\n",
       {{"s.adi", kLog}}},
      {"a symbolic link to the source where its output goes",
       {"s.adi"},
       {{"s_new.adi", "s.adi"}},
       {"s.adi"},
       "qsomend: cannot write s_new.adi: it is the same file as the source s.adi\n",
       {{"s.adi", kLog}}},
      {"two sources with one output",
       {"log.adi", "log.txt"},
       {},
       {"log.adi", "log.txt"},
       "qsomend: log.txt: cannot write log_new.adi: it is also the output of log.adi\n",
       {{"log.adi", kLog}, {"log.txt", kLog}, {"log_new.adi", kConverted}}},
      {"names with points in them",
       {"my.log.txt", "my.other.txt"},
       {},
       {"my.log.txt", "my.other.txt"},
       "qsomend: my.other.txt: cannot write my_new.adi: it is also the output of my.log.txt\n",
       {{"my.log.txt", kLog}, {"my.other.txt", kLog}, {"my_new.adi", kConverted}}},
      {"one output named two ways",
       {"a.adi", "a.txt"},
       {},
       {"a.adi", "./a.txt"},
       "qsomend: ./a.txt: cannot write ./a_new.adi: it is also the output of a.adi\n",
       {{"a.adi", kLog}, {"a.txt", kLog}, {"a_new.adi", kConverted}}},
      {"an output that is a later source",
       {"log.adi", "log_new.adi"},
       {},
       {"log.adi", "log_new.adi"},
       "qsomend: log.adi: cannot write log_new.adi: it is the same file as the source "
       "log_new.adi\n",
       {{"log.adi", kLog}, {"log_new.adi", kLog}, {"log_new_new.adi", kConverted}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& name : row.files) WriteBytes(dir_ / name, kLog);
    for (const auto& [link, target] : row.links) fs::create_symlink(target, dir_ / link);
    const Result result = Run(With(With(kConvert, {"-q"}), row.arguments));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, row.err);
    ExpectFolder({}, row.results, row.links);
    cli_.Empty();
  }
}

// Reads what a FIFO is given, on a thread of its own, until its writer closes it.
class FifoReader {
 public:
  explicit FifoReader(fs::path path) : path_(std::move(path)) {
    thread_ = std::thread([this] { got_ = ReadBytes(path_); });
  }
  // What was read. A reader still waiting for a writer (none came) is let go first.
  std::string Finish() {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    thread_.join();
    return got_;
  }

 private:
  fs::path path_;
  std::string got_;
  std::thread thread_;
};

// An output that is a device or a FIFO is written into and stays what it is (a rename would put
// a regular file in its place); a folder is refused. A stream gets no header without <eoh>.
TEST_F(CommandLine, SpecialOutputsAreWrittenIntoAsTheyStand) {
  WriteBytes(dir_ / "s.adi", kLog);
  WriteBytes(dir_ / "none.adi", "ADIF export\r\n");
  fs::create_directory(dir_ / "folder");
  {
    SCOPED_TRACE("a FIFO");
    ASSERT_EQ(::mkfifo((dir_ / "out.fifo").c_str(), 0600), 0);
    FifoReader reader(dir_ / "out.fifo");
    const Result result = Run(With(kConvert, {"-q", "-o", "out.fifo", "s.adi"}));
    EXPECT_EQ(reader.Finish(), kConverted);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_fifo(dir_ / "out.fifo"));
  }
  {
    SCOPED_TRACE("a FIFO and a source without a header end");
    FifoReader reader(dir_ / "out.fifo");
    const Result result = Run(With(kConvert, {"-o", "out.fifo", "none.adi"}));
    EXPECT_EQ(reader.Finish(), "");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "qsomend: none.adi: No ADIF header end (<eoh>) in source file!\n");
  }
  {
    SCOPED_TRACE("a folder");
    const Result result = Run(With(kConvert, {"-o", "folder", "s.adi"}));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "qsomend: cannot write folder: Is a directory\n");
  }
  EXPECT_EQ(Others({"s.adi", "none.adi", "folder", "out.fifo"}), std::vector<std::string>{});
  {
    SCOPED_TRACE("a device");
    // The null device, made here rather than the system's own.
    if (::mknod((dir_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
      GTEST_SKIP() << "cannot make a device node here (" << std::strerror(errno) << "): needs root";
    }
    const Result result = Run(With(kConvert, {"-q", "-o", "null", "s.adi"}));
    EXPECT_EQ(result.status, 0) << result.err;
    struct stat info {};
    ASSERT_EQ(::stat((dir_ / "null").c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device was replaced";
    EXPECT_EQ(info.st_rdev, makedev(1, 3));
  }
}

// An output that is a symbolic link is followed: the file it finally names is the output (a
// regular file replaced in its own folder, the link kept), a name of standard output reaches
// the stream itself, and a link that leads nowhere is refused naming the link. A source that
// an earlier source would write through such a link is never read.
TEST_F(CommandLine, OutputLinksAreFollowed) {
  struct Row {
    std::string name;
    std::vector<std::pair<std::string, std::string>> links;  // link -> target
    std::vector<std::string> arguments;                      // after kConvert
    int status;
    std::string out;
    std::string err;
    std::vector<std::pair<std::string, std::string>> results;  // file -> its bytes
  };
  const std::string summary =
      ": 1 record written; added 0 frequency, 0 QSL via, 0 operator, 0 name, 0 QTH, 0 mode "
      "fields\n";
  const Row rows[] = {
      {"a link to an archived log",
       {{"out.adi", "archive/old.adi"}},
       {"-o", "out.adi", "s.adi"},
       0,
       "s.adi -> out.adi" + summary,
       "",
       {{"archive/old.adi", kConverted}}},
      {"a link to a file not there yet is refused too",
       {{"out.adi", "archive/new.adi"}},
       {"-o", "out.adi", "s.adi"},
       1,
       "",
       "qsomend: cannot write out.adi: No such file or directory\n",
       {{"archive/old.adi", "old"}}},
      {"a link that leads nowhere",
       {{"out.adi", "gone/x.adi"}},
       {"-o", "out.adi", "s.adi"},
       1,
       "",
       "qsomend: cannot write out.adi: No such file or directory\n",
       {{"archive/old.adi", "old"}}},
      {"/dev/stdout: the summary goes apart",
       {},
       {"-o", "/dev/stdout", "s.adi"},
       0,
       kConverted,
       "s.adi -> /dev/stdout" + summary,
       {{"archive/old.adi", "old"}}},
      {"a link to /dev/fd/1",
       {{"out.adi", "/dev/fd/1"}},
       {"-o", "out.adi", "s.adi"},
       0,
       kConverted,
       "s.adi -> out.adi" + summary,
       {{"archive/old.adi", "old"}}},
      {"a source that an earlier source would write",
       {{"b.adi", "s_new.adi"}},
       {"s.adi", "b.adi"},
       2,
       "",
       "qsomend: s.adi: cannot write s_new.adi: it is the same file as the source b.adi\n"
       "qsomend: b.adi: Source file not exists!\n",
       {{"archive/old.adi", "old"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(dir_ / "s.adi", kLog);
    fs::create_directory(dir_ / "archive");
    WriteBytes(dir_ / "archive/old.adi", "old");
    for (const auto& [link, target] : row.links) fs::create_symlink(target, dir_ / link);
    const Result result = Run(With(kConvert, row.arguments));
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
    ExpectFolder({"s.adi", "archive"}, row.results, row.links);
    cli_.Empty();
  }
}

// No fault ends the program without a word: a report that cannot be written is told once and
// the logs are still converted, a summary that cannot be written is exit status 1, and
// standard streams closed at start are no files of the run.
TEST_F(CommandLine, NoFaultEndsTheProgramWithoutAWord) {
  std::string many = kLog;
  // Over a megabyte of report rows: the report fails in the middle of the first source.
  for (int i = 0; i < 30000; ++i) many += "<call:5>QX2AA <mode:3>PSK <eor>\r\n";
  WriteBytes(dir_ / "a.adi", many);
  WriteBytes(dir_ / "b.adi", kLog);
  WriteBytes(dir_ / "c.adi", kLog);
  {
    SCOPED_TRACE("a report on a full disk");
    const Result result =
        Run(With(kConvert, {"-q", "--report", "/dev/full", "a.adi", "b.adi", "c.adi"}));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "qsomend: cannot write /dev/full: No space left on device\n");
    EXPECT_EQ(ReadBytes(dir_ / "b_new.adi"), kConverted);
    EXPECT_EQ(ReadBytes(dir_ / "c_new.adi"), kConverted);
    EXPECT_NE(ReadBytes(dir_ / "a_new.adi").find("<mode:5>PSK31"), std::string::npos);
  }
  {
    SCOPED_TRACE("a summary to a full disk");
    const Result result = RunRedirected(">/dev/full", With(kConvert, {"b.adi"}));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "qsomend: cannot write standard output: No space left on device\n");
  }
  {
    SCOPED_TRACE("a conversion to a full disk by standard output");
    const Result result = RunRedirected(">/dev/full", With(kConvert, {"-o", "-", "b.adi"}));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "qsomend: cannot write standard output: No space left on device\n");
  }
  {
    SCOPED_TRACE("standard error closed: no message lands in the report");
    const Result result =
        RunRedirected("2>&-", With(kConvert, {"--report", "r.csv", "missing.adi", "b.adi"}));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(ReadBytes(dir_ / "r.csv"),
              "source,line,call,qso_date,time_on,change,value\r\n"
              "missing.adi,,,,,Source file not exists!,\r\n");
  }
  EXPECT_EQ(Others({"a.adi", "b.adi", "c.adi", "a_new.adi", "b_new.adi", "c_new.adi", "r.csv"}),
            std::vector<std::string>{});
}

// Memory running out (a record larger than the memory there is) is a message naming the
// source, and the next source is converted.
TEST_F(CommandLine, MemoryRunningOutIsAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitizer's build reserves more address space than the limit allows";
#endif
  WriteBytes(dir_ / "b.adi", kLog);
  const std::size_t size = 40u << 20;
  WriteBytes(dir_ / "huge.adi", "<eoh>\r\n<call:5>QX2AA <app_x_memo:" + std::to_string(size) + ">" +
                                    std::string(size, 'x') + " <eor>\r\n");
  const Result result =
      cli_.Run(With(kConvert, {"-q", "huge.adi", "b.adi"}), {{}, "ulimit -v 60000; ", {}});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "qsomend: huge.adi: cannot convert huge.adi: Cannot allocate memory\n");
  EXPECT_EQ(ReadBytes(dir_ / "b_new.adi"), kConverted);
  EXPECT_EQ(Others({"huge.adi", "b.adi", "b_new.adi"}), std::vector<std::string>{});
}

// Standard output that is a source would grow it while it is read: refused before anything.
TEST_F(CommandLine, StandardOutputThatIsASourceIsRefused) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"s.adi"}, {"-q", "t.adi", "s.adi"}, {"-o", "o.adi", "-"}}) {
    SCOPED_TRACE(arguments.front());
    WriteBytes(dir_ / "s.adi", kLog);
    WriteBytes(dir_ / "t.adi", kLog);
    const Result result = RunRedirected(">>s.adi <s.adi", With(kConvert, arguments));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "qsomend: cannot write standard output: it is the same file as the "
              "source " +
                  std::string(arguments.back() == "-" ? "standard input" : "s.adi") + "\n");
    EXPECT_EQ(ReadBytes(dir_ / "s.adi"), kLog);
    EXPECT_EQ(Others({"s.adi", "t.adi"}), std::vector<std::string>{});
  }
}

// A dry run checks what the real run checks, the output's folder included, and ends as it
// would; only the writing is left out.
TEST_F(CommandLine, ADryRunEndsAsTheRunWould) {
  WriteBytes(dir_ / "s.adi", kLog);
  WriteBytes(dir_ / "plain", "x");
  fs::create_symlink("gone/x.adi", dir_ / "dangling.adi");
  const std::string longName = std::string(252, 'x') + ".adi";
  struct Row {
    const char* name;
    std::string output;
    int status;
    std::string err;
  } rows[] = {
      {"a folder that is gone", "gone/x.adi", 1,
       "qsomend: cannot create gone/x.adi: No such file or directory\n"},
      {"a folder that is a file", "plain/x.adi", 1,
       "qsomend: cannot create plain/x.adi: Not a directory\n"},
      {"a link that leads nowhere", "dangling.adi", 1,
       "qsomend: cannot write dangling.adi: No such file or directory\n"},
      {"the source itself", "s.adi", 2,
       "qsomend: cannot write s.adi: it is the same file as the source s.adi\n"},
      {"a name longer than the folder takes", longName, 1,
       "qsomend: cannot create " + longName + ": File name too long\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const bool dry : {true, false}) {
      SCOPED_TRACE(dry ? "dry run" : "real run");
      std::vector<std::string> arguments = {"-q", "-o", row.output, "s.adi"};
      if (dry) arguments.insert(arguments.begin(), "--dry-run");
      const Result result = Run(With(kConvert, arguments));
      EXPECT_EQ(result.status, row.status);
      EXPECT_EQ(result.err, row.err);
    }
  }
  EXPECT_EQ(Others({"s.adi", "plain", "dangling.adi"}), std::vector<std::string>{});
}

// In a sticky folder (/tmp) only a file's owner, or the folder's, may replace it: a dry run
// says so as the real run does, before anything is converted, and the file stays.
TEST_F(CommandLine, AnotherUsersFileInAStickyFolderIsNotReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: to give a file to another user and be one";
  if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "no setpriv";
  // The user running qsomend can reach the folder; the folder and the earlier output are
  // root's.
  fs::permissions(dir_.parent_path(), fs::perms(0755));
  fs::permissions(dir_, fs::perms(0755));
  fs::create_directory(dir_ / "shared");
  fs::permissions(dir_ / "shared", fs::perms(01777));
  WriteBytes(dir_ / "shared" / "s.adi", kLog);
  WriteBytes(dir_ / "shared" / "s_new.adi", "kept");
  fs::permissions(dir_ / "shared" / "s.adi", fs::perms(0644));
  for (const bool dry : {true, false}) {
    SCOPED_TRACE(dry ? "dry run" : "real run");
    std::vector<std::string> arguments = {"--reuid=nobody", "--regid=nogroup",
                                          "--clear-groups", CommandLineHarness::Program(),
                                          "convert",        "-q",
                                          "--no-settings",  "--no-operator-field"};
    if (dry) arguments.push_back("--dry-run");
    arguments.push_back("shared/s.adi");
    const Result result = cli_.Run(arguments, {{}, {}, "setpriv"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "qsomend: cannot replace shared/s_new.adi: Operation not permitted\n");
    EXPECT_EQ(ReadBytes(dir_ / "shared" / "s_new.adi"), "kept");
  }
  EXPECT_EQ(Others({"shared", "shared/s.adi", "shared/s_new.adi"}), std::vector<std::string>{});
}

// Pipes, FIFOs and standard input are read once, as they come; "-" reads standard input and
// writes standard output, and the summary then goes to standard error.
TEST_F(CommandLine, StreamsAreReadOnce) {
  WriteBytes(dir_ / "s.adi", kLog);
  const std::string summary =
      " -> standard output: 1 record written; added 0 frequency, 0 QSL "
      "via, 0 operator, 0 name, 0 QTH, 0 mode fields\n";
  {
    SCOPED_TRACE("- from a pipe");
    const Result result = Run(With(kConvert, {"-"}), "cat s.adi");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, kConverted);
    EXPECT_EQ(result.err, "standard input" + summary);
  }
  {
    SCOPED_TRACE("-o - with a file");
    const Result result = Run(With(kConvert, {"-o", "-", "s.adi"}));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, kConverted);
    EXPECT_EQ(result.err, "s.adi" + summary);
  }
  {
    SCOPED_TRACE("/dev/stdin from a pipe");
    const Result result = Run(With(kConvert, {"-q", "-o", "out.adi", "/dev/stdin"}), "cat s.adi");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBytes(dir_ / "out.adi"), kConverted);
  }
  {
    SCOPED_TRACE("a FIFO");
    ASSERT_EQ(::mkfifo((dir_ / "in.fifo").c_str(), 0600), 0);
    std::thread writer([this] { WriteBytes(dir_ / "in.fifo", kLog); });
    const Result result = Run(With(kConvert, {"-q", "-o", "fifo.adi", "in.fifo"}));
    writer.join();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBytes(dir_ / "fifo.adi"), kConverted);
  }
  {
    SCOPED_TRACE("a second -");
    const Result result = Run(With(kConvert, {"-", "-"}), "cat s.adi");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1),
              "qsomend: only one SOURCE can be - (standard input)\n");
  }
  EXPECT_EQ(Others({"s.adi", "out.adi", "in.fifo", "fifo.adi"}), std::vector<std::string>{});
}

// "--" ends the options: "-h" and "--help" after it are files.
TEST_F(CommandLine, DoubleDashEndsTheOptions) {
  WriteBytes(dir_ / "-h", kLog);
  WriteBytes(dir_ / "--help", kLog);
  const Result result = Run(With(kConvert, {"-q", "--", "-h", "--help"}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadBytes(dir_ / "-h_new.adi"), kConverted);
  EXPECT_EQ(ReadBytes(dir_ / "--help_new.adi"), kConverted);
  const Result piped = Run(With(kConvert, {"--", "-"}), "cat -- -h");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, kConverted);
}

// As cp does: the source's permission bits under the umask; from standard input, 0666 under it.
TEST_F(CommandLine, NewOutputsTakeTheSourcesPermissions) {
  WriteBytes(dir_ / "private.adi", kLog);
  fs::permissions(dir_ / "private.adi", fs::perms::owner_read | fs::perms::owner_write);
  WriteBytes(dir_ / "shared.adi", kLog);
  fs::permissions(dir_ / "shared.adi", static_cast<fs::perms>(0664));
  struct Row {
    const char* name;
    const char* umask;
    std::vector<std::string> arguments;  // after kConvert
    const char* input;
    const char* output;
    unsigned mode;
  } rows[] = {
      {"a private source", "umask 022; ", {"-q", "private.adi"}, "", "private_new.adi", 0600},
      {"a source for the group", "umask 002; ", {"-q", "shared.adi"}, "", "shared_new.adi", 0664},
      {"standard input",
       "umask 022; ",
       {"-q", "-o", "piped.adi", "-"},
       "cat shared.adi",
       "piped.adi",
       0644},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Result result = cli_.Run(With(kConvert, row.arguments), {row.input, row.umask, {}});
    EXPECT_EQ(result.status, 0) << result.err;
    struct stat info {};
    ASSERT_EQ(::stat((dir_ / row.output).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, row.mode);
  }
}

// A message says which file and why; bytes that would steer a terminal are shown escaped.
TEST_F(CommandLine, MessagesNameTheFileAndEscapeControlBytes) {
  WriteBytes(dir_ / "s.adi", kLog);
  WriteBytes(dir_ / "plain", "x");
  const std::string odd = "e\x1b[2J\x7f.adi";
  WriteBytes(dir_ / odd, kLog);
  {
    SCOPED_TRACE("an output under a file");
    const Result result = Run(With(kConvert, {"-o", "plain/out.adi", "s.adi"}));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "qsomend: cannot create plain/out.adi: Not a directory\n");
  }
  {
    SCOPED_TRACE("a single source is named in a message that names no file");
    const Result result = Run(With(kConvert, {"missing.adi"}));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "qsomend: missing.adi: Source file not exists!\n");
  }
  {
    SCOPED_TRACE("a UTF-16 log is refused as such, its header end no help");
    std::string utf16 = "\xff\xfe";
    for (const char c : kLog) utf16 += std::string{c, '\0'};
    WriteBytes(dir_ / "u16.adi", utf16);
    const Result result = Run(With(kConvert, {"u16.adi"}));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "qsomend: u16.adi: UTF-16 text is not supported: save the log as ASCII or UTF-8\n");
    EXPECT_FALSE(fs::exists(dir_ / "u16_new.adi"));
  }
  {
    SCOPED_TRACE("a C1 control character is escaped like a C0 one");
    const Result result = Run(With(kConvert, {"c1\xc2\x9b"
                                              "2J.adi"}));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "qsomend: c1\\xc2\\x9b2J.adi: Source file not exists!\n");
  }
  {
    SCOPED_TRACE("escape bytes in names");
    const Result result = Run(With(kConvert, {odd, "missing\x1b]0;x\x07.adi"}));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out,
              "e\\x1b[2J\\x7f.adi -> e\\x1b[2J\\x7f_new.adi: 1 record written; added 0 frequency, "
              "0 QSL via, 0 operator, 0 name, 0 QTH, 0 mode fields\n");
    EXPECT_EQ(result.err, "qsomend: missing\\x1b]0;x\\x07.adi: Source file not exists!\n");
  }
}

// Signals whose default action ends the program, as a user or the system may send them.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                  SIGPIPE, SIGXFSZ, SIGALRM, SIGUSR1};

// Spawns a program with the signals that end it at their default action, whatever the test runner
// set, so that what the program does with them is its own; or, as nohup starts it, with them
// ignored.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const fs::path& folder, bool ignored = false) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored through exec.
  using Handler = void (*)(int);
  constexpr std::size_t kCount = std::size(kEndingSignals);
  Handler saved[kCount] = {};
  for (std::size_t i = 0; i < kCount; ++i) {
    if (ignored) {
      saved[i] = ::signal(kEndingSignals[i], SIG_IGN);
    } else {
      sigaddset(&defaults, kEndingSignals[i]);
    }
  }
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (folder / "stdout").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (folder / "stderr").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ) != 0) {
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  for (std::size_t i = 0; i < kCount && ignored; ++i) ::signal(kEndingSignals[i], saved[i]);
  return pid;
}

// Ctrl-C, kill or a hang-up in the middle of a run: the program ends as the signal says, and
// leaves no file behind, whether the output was being built unnamed or, where the disk refuses
// that, under a temporary name. An earlier output stays as it was. Started with them ignored
// (nohup), the program keeps them ignored and completes the run.
TEST_F(CommandLine, ARunEndedBySignalLeavesNoFile) {
  ::signal(SIGPIPE, SIG_IGN);  // a program that died early must fail the test, not end it
  // SIGQUIT would leave a core file of the program where the test runs.
  const struct rlimit noCore = {0, 0};
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &noCore), 0);
  struct Way {
    const char* name;
    std::string program;
    bool named;
    bool ignored = false;  // started with the signals ignored: they stay so, the run completes
  };
  const Way ways[] = {
      {"unnamed output", CommandLineHarness::Program(), false},
      {"named temporary file", QSOMEND_NAMED_TEMPORARY_BINARY, true},
      {"named temporary file under nohup", QSOMEND_NAMED_TEMPORARY_BINARY, true, true}};
  std::string records;
  while (records.size() < (1u << 20)) records += "<call:5>QX2AA <band:3>20M <eor>\r\n";
  for (const Way& way : ways) {
    for (const int signal : kEndingSignals) {
      for (const bool earlier : {false, true}) {
        SCOPED_TRACE(std::string(way.name) + ", " + ::strsignal(signal) +
                     (earlier ? ", an earlier output" : ""));
        const fs::path fifo = dir_ / "log.fifo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        if (earlier) WriteBytes(dir_ / "log_new.adi", "kept");
        const pid_t pid = Spawn(
            way.program, {"convert", "-q", "--no-settings", "--no-operator-field", fifo.string()},
            dir_, way.ignored);
        ASSERT_GT(pid, 0);
        // Blocks until the program opens its source.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // More than the pipe holds: once written, the program has read records, so its output
        // is under way.
        const auto capacity = static_cast<std::size_t>(::fcntl(fd, F_GETPIPE_SZ));
        const std::string bytes = kLog + records.substr(0, 4 * capacity);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        bool temporary = false;
        for (const auto& entry : fs::directory_iterator(dir_)) {
          temporary |= entry.path().filename().string().rfind(".qsomend-", 0) == 0;
        }
        EXPECT_EQ(temporary, way.named) << "the output is not built the way this row tests";
        ASSERT_EQ(::kill(pid, signal), 0);
        int status = 0;
        if (way.ignored) {
          // The source ends; the run completes as if nothing had come.
          ::close(fd);
          ASSERT_EQ(::waitpid(pid, &status, 0), pid);
          EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
              << "status " << status << ": " << ReadBytes(dir_ / "stderr");
          EXPECT_EQ(qsomend::testing::ReadAdif(ReadBytes(dir_ / "log_new.adi")).records.size(),
                    qsomend::testing::ReadAdif(bytes).records.size());
          EXPECT_EQ(Others({"log.fifo", "stdout", "stderr", "log_new.adi"}),
                    std::vector<std::string>{});
          cli_.Empty();
          continue;
        }
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(fd);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << "status " << status << ": " << ReadBytes(dir_ / "stderr");
        std::vector<std::string> known = {"log.fifo", "stdout", "stderr"};
        if (earlier) {
          EXPECT_EQ(ReadBytes(dir_ / "log_new.adi"), "kept");
          known.push_back("log_new.adi");
        }
        EXPECT_EQ(Others(known), std::vector<std::string>{});
        cli_.Empty();
      }
    }
  }
}

}  // namespace
