// SPDX-License-Identifier: GPL-3.0-or-later
// What users of other ADIF tools expect of the command line: a change report, a dry run and
// ADIF 3's modes, run through the built program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <termios.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/command_line.h"

namespace {

using qsomend::testing::CommandLineHarness;
using qsomend::testing::Outcome;
using qsomend::testing::ReadBytes;

const std::vector<std::string> kOperators = {"--no-settings", "--operators", "QX7OP,QX9OP",
                                             "--default-operator", "QX7OP"};

std::vector<std::string> Convert(std::vector<std::string> more) {
  std::vector<std::string> arguments = {"convert"};
  arguments.insert(arguments.end(), kOperators.begin(), kOperators.end());
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// tests/data/report: a log with a record for every kind of change, and its report as worked
// out by hand: quoting of commas, quotes, a line break and a bare CR, a length left as it stood, a
// record copied for a value that runs past it, a last record without <eor>.
TEST(ChangeReport, MatchesTheHandCheckedReport) {
  const std::string log = ReadBytes(QSOMEND_SOURCE_DIR "/tests/data/report/log.adi");
  const std::string expected = ReadBytes(QSOMEND_SOURCE_DIR "/tests/data/report/expected.csv");
  CommandLineHarness cli;
  cli.WriteFile("log.adi", log);

  const Outcome toFile = cli.Run(Convert({"--report", "report.csv", "log.adi"}));
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(cli.ReadFile("report.csv"), expected);
  EXPECT_NE(toFile.out.find("log.adi -> log_new.adi: 7 records written"), std::string::npos)
      << toFile.out;

  // "-" prints it; the summary then goes to standard error, apart from it.
  const Outcome printed = cli.Run(Convert({"--report", "-", "log.adi"}));
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.out, expected);
  EXPECT_NE(printed.err.find("7 records written"), std::string::npos) << printed.err;
}

TEST(ChangeReport, NamesEachSourceAndAFailedOne) {
  CommandLineHarness cli;
  cli.WriteFile("a.adi", "<eoh>\r\n<call:5>QX1AA <mode:3>PSK <eor>\r\n");
  cli.WriteFile("b, c.adi", "<eoh>\r\n<call:5>QX2BB <eor>\r\n");
  cli.WriteFile("none.adi", "no header\r\n");
  const Outcome run = cli.Run(Convert({"--report", "r.csv", "a.adi", "none.adi", "b, c.adi"}));
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(cli.ReadFile("r.csv"),
            "source,line,call,qso_date,time_on,change,value\r\n"
            "a.adi,2,QX1AA,,,added OPERATOR (default),QX7OP\r\n"
            "a.adi,2,QX1AA,,,changed MODE,PSK -> PSK31\r\n"
            "none.adi,,,,,No ADIF header end (<eoh>) in source file!,\r\n"
            "\"b, c.adi\",2,QX2BB,,,added OPERATOR (default),QX7OP\r\n");
}

// Every refused source gets a row, its reason as the change: the checks of the command as
// well as those of the conversion.
TEST(ChangeReport, GivesARefusedSourceARow) {
  CommandLineHarness cli;
  cli.WriteFile("log.adi", "<eoh>\r\n<call:5>QX1AA <eor>\r\n");
  cli.WriteFile("log.txt", "<eoh>\r\n<call:5>QX1AA <eor>\r\n");
  const Outcome run =
      cli.Run(Convert({"-q", "--report", "r.csv", "missing.adi", "log.adi", "log.txt"}));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(cli.ReadFile("r.csv"),
            "source,line,call,qso_date,time_on,change,value\r\n"
            "missing.adi,,,,,Source file not exists!,\r\n"
            "log.adi,2,QX1AA,,,added OPERATOR (default),QX7OP\r\n"
            "log.txt,,,,,cannot write log_new.adi: it is also the output of log.adi,\r\n");
}

#if !defined(_WIN32)  // no file size limit there: tests/windows fails a source another way
// A conversion that fails wrote no output: the report holds its failure row and none of the
// rows of its records, and goes on with the next source.
TEST(ChangeReport, AFailedConversionHasItsFailureRowAlone) {
  CommandLineHarness cli;
  std::string large = "<eoh>\r\n";
  for (int i = 0; i < 200; ++i) large += "<call:5>QX2AA <mode:3>PSK <eor>\r\n";
  cli.WriteFile("big.adi", large);
  cli.WriteFile("a.adi", "<eoh>\r\n<call:5>QX1AA <eor>\r\n");
  // Files may grow to a few KiB only: the conversion of big.adi fails, its report rows fit.
  const Outcome run = cli.Run(Convert({"-q", "--report", "r.csv", "big.adi", "a.adi"}),
                              {{}, "ulimit -f 4; trap '' XFSZ; ", {}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "qsomend: big.adi: cannot write big_new.adi: File too large\n");
  EXPECT_EQ(cli.ReadFile("r.csv"),
            "source,line,call,qso_date,time_on,change,value\r\n"
            "big.adi,,,,,\"conversion failed, no output written\",cannot write big_new.adi: File "
            "too large\r\n"
            "a.adi,2,QX1AA,,,added OPERATOR (default),QX7OP\r\n");
}
#endif

#if !defined(_WIN32)
// Neither has a counterpart on Windows: a new file there takes its folder's permissions, which
// permission bits do not describe, and a console is no device that a path names.

// The report holds calls, names and QTHs: it gets the permission bits of the most private of
// its sources (no more than any of them allows), under the umask.
TEST(ChangeReport, IsNoMoreOpenThanTheMostPrivateOfItsSources) {
  const std::string log = "<eoh>\r\n<call:5>QX1AA <eor>\r\n";
  struct Row {
    const char* name;
    const char* umask;
    std::vector<std::pair<std::string, unsigned>> sources;  // "-": standard input
    bool earlierReport;                                     // one of 0644 is there already
    unsigned mode;
  } rows[] = {
      {"a private log", "umask 022; ", {{"a.adi", 0600}}, false, 0600},
      {"each of two open to others in its own way",
       "umask 000; ",
       {{"a.adi", 0640}, {"b.adi", 0604}},
       false,
       0600},
      {"a log for the group", "umask 002; ", {{"a.adi", 0664}}, false, 0664},
      {"under the umask", "umask 077; ", {{"a.adi", 0644}}, false, 0600},
      {"standard input", "umask 022; ", {{"-", 0}}, false, 0644},
      {"an earlier report replaced", "umask 022; ", {{"a.adi", 0600}}, true, 0600},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CommandLineHarness cli;
    std::vector<std::string> arguments = {"-q", "--report", "r.csv"};
    std::string input;
    for (const auto& [name, mode] : row.sources) {
      arguments.push_back(name);
      if (name == "-") {
        cli.WriteFile("piped.adi", log);
        input = "cat piped.adi";
        arguments.insert(arguments.end() - 1, {"-o", "piped_new.adi"});
        continue;
      }
      cli.WriteFile(name, log);
      std::filesystem::permissions(cli.Path(name), static_cast<std::filesystem::perms>(mode));
    }
    if (row.earlierReport) {
      cli.WriteFile("r.csv", "source,line,call,qso_date,time_on,change,value\r\n");
      std::filesystem::permissions(cli.Path("r.csv"), static_cast<std::filesystem::perms>(0644));
    }
    const Outcome run = cli.Run(Convert(arguments), {input, row.umask, {}});
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat info {};
    ASSERT_EQ(::stat(cli.Path("r.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, row.mode);
  }
}

// A pseudo-terminal whose other end the test reads, in raw mode so that it adds no bytes.
class Terminal {
 public:
  Terminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    name_ = ::ptsname(master_);
    // Held open, so that what the program wrote stays readable once it has ended.
    terminal_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY);
    termios mode{};
    if (terminal_ < 0 || ::tcgetattr(terminal_, &mode) != 0) return;
    ::cfmakeraw(&mode);
    ::tcsetattr(terminal_, TCSANOW, &mode);
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~Terminal() {
    if (terminal_ >= 0) ::close(terminal_);
    if (master_ >= 0) ::close(master_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  [[nodiscard]] bool Open() const { return terminal_ >= 0; }
  [[nodiscard]] const std::string& Name() const { return name_; }
  // What was written to the terminal since the last call.
  std::string Shown() const {
    std::string shown;
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) return shown;
      shown.append(buffer, static_cast<std::size_t>(got));
    }
  }

 private:
  int master_ = -1;
  int terminal_ = -1;
  std::string name_;
};

// A comment's bytes would steer a terminal: rows shown on one are escaped as names are. In a
// file (or a pipe) every byte is kept.
TEST(ChangeReport, RowsOnATerminalShowControlBytesEscaped) {
  Terminal terminal;
  if (!terminal.Open()) GTEST_SKIP() << "no pseudo-terminal can be opened here";
  CommandLineHarness cli;
  const std::string comment =
      "\x1b]0;owned\x07\x1b[2J \x9b"
      "2J tnx via QX5MG";
  cli.WriteFile("log.adi", "<eoh>\r\n<call:5>QX1AA <comment:" + std::to_string(comment.size()) +
                               ">" + comment + " <eor>\r\n");
  const std::string header = "source,line,call,qso_date,time_on,change,value\r\n";
  const std::string plainRows =
      "log.adi,2,QX1AA,,,added QSL_VIA,QX5MG\r\n"
      "log.adi,2,QX1AA,,,added OPERATOR (default),QX7OP\r\n";

  const Outcome shown = cli.Run(Convert({"-q", "--report", terminal.Name(), "log.adi"}));
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(terminal.Shown(),
            header + plainRows +
                "log.adi,2,QX1AA,,,rewrote COMMENT,\\x1b]0;owned\\x07\\x1b[2J \\x9b2J tnx\r\n");

  const Outcome kept = cli.Run(Convert({"-q", "--report", "r.csv", "log.adi"}));
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(cli.ReadFile("r.csv"), header + plainRows + "log.adi,2,QX1AA,,,rewrote COMMENT," +
                                       comment.substr(0, comment.size() - 10) + "\r\n");
  const Outcome piped = cli.Run(
      {"-c", "\"$0\" \"$@\" | cat", CommandLineHarness::Program(), "convert", "--no-settings",
       "--operators", "QX7OP", "--default-operator", "QX7OP", "-q", "--report", "-", "log.adi"},
      {{}, {}, "/bin/sh"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, cli.ReadFile("r.csv"));
}

#endif

// An existing file is replaced by the report only when it is empty or reads as a report:
// anything else is refused before any conversion, so a forgotten report name never costs a
// log.
TEST(ChangeReport, ReplacesOnlyAnEmptyFileOrAReport) {
  CommandLineHarness cli;
  const std::string log = "<eoh>\r\n<call:5>QX1AA <eor>\r\n";
  const std::string report =
      "source,line,call,qso_date,time_on,change,value\r\n"
      "log2.adi,2,QX1AA,,,added OPERATOR (default),QX7OP\r\n";
  struct Row {
    const char* name;
    std::string before;  // the file named by --report
    int status;
    std::string err;
    std::string after;
  } rows[] = {
      {"a log, its report name forgotten", log, 2,
       "qsomend: cannot write log1.adi: it is neither empty nor a change report, so it is "
       "kept\n",
       log},
      {"a header alone is no report line", "source,line,call,qso_date,time_on,change,valueX\r\n", 2,
       "qsomend: cannot write log1.adi: it is neither empty nor a change report, so it is "
       "kept\n",
       "source,line,call,qso_date,time_on,change,valueX\r\n"},
      {"an empty file", "", 0, "", report},
      {"an earlier report", "source,line,call,qso_date,time_on,change,value\nold,1\n", 0, "",
       report},
      {"a report header without a line end", "source,line,call,qso_date,time_on,change,value", 0,
       "", report},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cli.WriteFile("log1.adi", row.before);
    cli.WriteFile("log2.adi", log);
    const Outcome run = cli.Run(Convert({"-q", "--report", "log1.adi", "log2.adi"}));
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(cli.ReadFile("log1.adi"), row.after);
    // Refused before any conversion.
    EXPECT_EQ(cli.Others({"log1.adi", "log2.adi"}), row.status == 0
                                                        ? std::vector<std::string>{"log2_new.adi"}
                                                        : std::vector<std::string>{});
    cli.Empty();
  }
}

TEST(ChangeReport, NeverTakesThePlaceOfALogOrAConversion) {
  CommandLineHarness cli;
  cli.WriteFile("log.adi", "<eoh>\r\n<call:5>QX1AA <eor>\r\n");
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
  } rows[] = {
      {"the source",
       {"--report", "log.adi", "log.adi"},
       "qsomend: cannot write log.adi: it is the same file as the source log.adi\n"},
      {"its conversion",
       {"--report", "log_new.adi", "log.adi"},
       "qsomend: cannot write log_new.adi: it is also the output of log.adi\n"},
      {"the conversion a real run would write, in a dry run",
       {"--dry-run", "--report", "log_new.adi", "log.adi"},
       "qsomend: cannot write log_new.adi: it is also the output of log.adi\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome run = cli.Run(Convert(row.arguments));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, row.message);
    EXPECT_EQ(cli.ReadFile("log.adi"), "<eoh>\r\n<call:5>QX1AA <eor>\r\n");
    EXPECT_EQ(cli.Others({"log.adi"}), std::vector<std::string>{});
  }
  // Both to standard output would mix them.
  const Outcome mixed = cli.Run(Convert({"--report", "-", "-o", "-", "log.adi"}));
  EXPECT_EQ(mixed.status, 2);
}

// A dry run checks and converts, says what it would do, and leaves every file as it was.
TEST(DryRun, LeavesTheFolderAsItWas) {
  CommandLineHarness cli;
  cli.WriteFile("log.adi", "<eoh>\r\n<call:5>QX1AA <comment:6>14.025 <band:3>20M <eor>\r\n");
  cli.WriteFile("log_new.adi", "an earlier conversion");
  cli.WriteFile("none.adi", "no header\r\n");
  const Outcome run = cli.Run(Convert({"--dry-run", "log.adi"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "log.adi -> log_new.adi: would write 1 record; would add 1 frequency, 0 QSL via, "
            "1 operator, 0 name, 0 QTH, 0 mode fields\n");
  EXPECT_EQ(cli.ReadFile("log_new.adi"), "an earlier conversion");
  EXPECT_EQ(cli.Others({"log.adi", "log_new.adi", "none.adi"}), std::vector<std::string>{});

  // Its checks are the conversion's: a refused source is refused, and nothing is written.
  const Outcome refused = cli.Run(Convert({"--dry-run", "none.adi", "-o", "-"}));
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "qsomend: none.adi: No ADIF header end (<eoh>) in source file!\n");
  // With a report asked for, the report is written.
  const Outcome reported = cli.Run(Convert({"--dry-run", "--report", "r.csv", "log.adi"}));
  EXPECT_EQ(reported.status, 0);
  EXPECT_NE(cli.ReadFile("r.csv").find("added FREQ,14.025"), std::string::npos);
  EXPECT_EQ(cli.ReadFile("log_new.adi"), "an earlier conversion");
}

// Every part of a dry run's summary says what would be done, none that it was done.
TEST(DryRun, SaysWhatWouldBeDone) {
  CommandLineHarness cli;
  cli.WriteFile("odd.adi",
                "<eoh>\r\n<call:5>QX1AA <comment:5:S>a b c d <eor>\r\n"
                "<call:5>QX2BB <comment:40>short <eor>\r\n<call:5>QX3CC <band:3>20M");
  const Outcome run = cli.Run(Convert({"--dry-run", "odd.adi"}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "odd.adi -> odd_new.adi: would write 3 records; would add 0 frequency, 0 QSL via, "
            "1 operator, 0 name, 0 QTH, 0 mode fields; 1 record would be copied untouched (a "
            "declared length runs past the record); last record has no <eor>, would be copied "
            "unconverted; 1 field would be left as they stood (a length that cannot be used: "
            "line 2: comment length '5:S')\n");
  EXPECT_EQ(cli.Others({"odd.adi"}), std::vector<std::string>{});
}

TEST(Adif3Modes, PskBecomesModePskWithSubmodePsk31) {
  CommandLineHarness cli;
  cli.WriteFile("log.adi",
                "<eoh>\r\n"
                "<call:5>QX1AA <mode:3>PSK <eor>\r\n"
                "<call:5>QX2BB <mode:4>psk3 <submode:5>PSK63 <eor>\r\n"
                "<call:5>QX3CC <mode:5>PSK31 <eor>\r\n");
  const Outcome run = cli.Run(
      {"convert", "--no-settings", "--no-operator-field", "--adif3-modes", "-o", "-", "log.adi"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string records = run.out.substr(run.out.find("<eoh>\r\n") + 7);
  EXPECT_EQ(records,
            "<call:5>QX1AA \r\n   <mode:3>PSK \r\n   <submode:5>PSK31 \r\n   <eor>\r\n"
            // A record that has a submode keeps its mode as it stands.
            "<call:5>QX2BB \r\n   <mode:4>psk3 \r\n   <submode:5>PSK63 \r\n   <eor>\r\n"
            "<call:5>QX3CC \r\n   <mode:5>PSK31 \r\n   <eor>\r\n   \r\n");
}

}  // namespace
