// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, run as the user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_system.h"
#include "qsomend/version.h"
#include "tests/support/command_line.h"
#include "tests/support/system.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;

using qsomend::testing::Outcome;
using Arguments = std::vector<std::string>;

// "convert", then the argument lists in turn.
Arguments Convert(const Arguments& first, const Arguments& second, const Arguments& third) {
  // The command word has to come first; the three lists keep their order, so callers put options
  // in the first two and sources in the last. Convert({"-q"}, {"--no-operator-field"}, {"a.adi"})
  // yields convert -q --no-operator-field a.adi.
  Arguments arguments = {"convert"};
  for (const Arguments* part : {&first, &second, &third}) {
    arguments.insert(arguments.end(), part->begin(), part->end());
  }
  return arguments;
}

// Google Test builds a new fixture object for each test, so tests do not share a harness, but the
// runs inside one test do. An output written for one row is still there for the next, which
// matters wherever a test checks that nothing was written.
class CommandLine : public ::testing::Test {
 protected:
  // The settings file the program reads without options; its path.
  std::string WriteSettings(const std::string& bytes) const {
    // The same qsomend/qsomend.ini tail that DefaultSettingsPath appends to its base folder. The
    // full path is returned because messages about this file name it in full, and expected texts
    // are built from it.
    const fs::path folder = cli_.SettingsHome() / "qsomend";
    fs::create_directories(folder);
    qsomend::testing::WriteBytes(folder / "qsomend.ini", bytes);
    return (folder / "qsomend.ini").string();
  }

  std::string Output(const std::string& name) const {
    // Cuts the header off, since it holds the converter line and would otherwise have to be
    // repeated in each expected record. The 7 is the length of the marker: five characters of
    // <eoh> plus CR LF. Without a marker the whole text comes back, so a failed comparison shows
    // what was written.
    const std::string out = cli_.ReadFile(name);
    const auto header = out.find("<eoh>\r\n");
    return header == std::string::npos ? out : out.substr(header + 7);
  }

  // One run of "convert -q ARGUMENTS a.adi": its status, its messages, and the record it
  // writes (none: no output).
  struct SettingsRow {
    // err is compared whole, so an empty string demands silence. It is a std::string because some
    // rows build it from a path known only at run time; record is a plain pointer so that null can
    // mean that no output may exist.
    Arguments arguments;
    int status;
    std::string err;
    const char* record;
  };
  // The calling test must have written a.adi, and any settings file the rows depend on,
  // beforehand. Expectations here do not stop the loop, so one failing row still lets the others
  // run, and the trace tells which arguments it had.
  void ExpectRuns(const std::vector<SettingsRow>& rows) {
    for (const SettingsRow& row : rows) {
      SCOPED_TRACE(::testing::PrintToString(row.arguments));
      // An output left by the row before would let a run that wrote nothing pass, or make a
      // refused run look as if it had written. Removing a file that does not exist is no error.
      fs::remove(cli_.Path("a_new.adi"));
      const Outcome outcome = cli_.Run(Convert({"-q"}, row.arguments, {"a.adi"}));
      EXPECT_EQ(outcome.status, row.status);
      EXPECT_EQ(outcome.err, row.err);
      if (row.record != nullptr) {
        EXPECT_EQ(Output("a_new.adi"), row.record);
      } else {
        EXPECT_FALSE(fs::exists(cli_.Path("a_new.adi")));
      }
    }
  }

  qsomend::testing::CommandLineHarness cli_;
};

const std::string kHeader = "ADIF export\r\n<eoh>\r\n";
// The window's texts, and the options that supply what is missing.
const char* const kNoDefaultOperator =
    "qsomend: No default Operator call is set! (give --default-operator CALL, or "
    "--no-default-operator)\n";
const char* const kEmptyOperatorList =
    "qsomend: List of Operators is Empty! (give --operators CALL[,CALL...], or "
    "--no-operator-field)\n";

TEST_F(CommandLine, HelpAndVersion) {
  const Outcome help = cli_.Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("qsomend convert [options] [--] SOURCE..."), std::string::npos);
  EXPECT_NE(help.out.find("--default-operator"), std::string::npos);
  // Help asked for after the command must be the same text as the general help, so the contents
  // need checking only once.
  const Outcome convertHelp = cli_.Run({"convert", "--help"});
  EXPECT_EQ(convertHelp.status, 0);
  EXPECT_EQ(convertHelp.out, help.out);
  const Outcome version = cli_.Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string(qsomend::kVersionText) + "\n");
  // After the command too, as its own help is; after "--" it is a source.
  const Outcome convertVersion = cli_.Run({"convert", "--operators", "QX7OP", "--version"});
  EXPECT_EQ(convertVersion.status, 0);
  EXPECT_EQ(convertVersion.out, version.out);
  EXPECT_EQ(convertVersion.err, "");
  // The two options before "--" take the operator checks out of the way; otherwise the run would
  // stop there, before "--version" is looked up as a file name.
  const Outcome guarded =
      cli_.Run({"convert", "--no-settings", "--no-operator-field", "--", "--version"});
  EXPECT_EQ(guarded.status, 2);
  EXPECT_EQ(guarded.err, "qsomend: --version: Source file not exists!\n");
}

TEST_F(CommandLine, UsageErrorsExitWithTwo) {
  // Both sources exist, so each refusal below can only come from the arguments themselves and not
  // from a source that is not there.
  cli_.WriteFile("a.adi", kHeader);
  cli_.WriteFile("b.adi", kHeader);
  struct Row {
    Arguments arguments;
    // Holds the first line of the message only; the loop adds the line pointing to the help, which
    // is the same for each row.
    const char* message;
  } rows[] = {
      {{"convert"}, "qsomend: no SOURCE given\n"},
      {{"convert", "--frobnicate", "a.adi"}, "qsomend: unknown option --frobnicate\n"},
      {{"convert", "--output", "x.adi", "a.adi", "b.adi"},
       "qsomend: --output takes one SOURCE only\n"},
      {{"convert", "a.adi", "--operators"}, "qsomend: option --operators needs a value\n"},
      {{"frobnicate"}, "qsomend: unknown command frobnicate\n"},
      {{"--frobnicate"}, "qsomend: unknown option --frobnicate\n"},
      {{""}, "qsomend: unknown command ''\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    const Outcome outcome = cli_.Run(row.arguments);
    EXPECT_EQ(outcome.status, 2);
    // One line and where to read more, not the whole help.
    EXPECT_EQ(outcome.err, std::string(row.message) + "Try 'qsomend convert --help'.\n");
    EXPECT_EQ(outcome.out, "");
  }
  // One check after the loop covers all rows, because nothing in between removes an output that a
  // row might have written.
  EXPECT_FALSE(fs::exists(cli_.Path("a_new.adi")));
}

TEST_F(CommandLine, ConvertsTheBundledExampleExactly) {
  const std::string source = std::string(QSOMEND_SOURCE_DIR) + "/examples/sample.adi";
  // The output is named explicitly because the default name for sample.adi would be
  // sample_new.adi, which is the name of the expected file it is compared with below.
  const Outcome outcome = cli_.Run({"convert", "--operators", "QX7OP,QX9OP", "--default-operator",
                                    "QX7OP", "--output", "converted.adi", source});
  // An assertion rather than an expectation: after a failed run there is no output worth
  // comparing, and the error text says more than a byte difference would.
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(
      cli_.ReadFile("converted.adi"),
      qsomend::testing::ReadBytes(std::string(QSOMEND_SOURCE_DIR) + "/examples/sample_new.adi"));
  // Only the counts are looked for, since the line also names the source by a path that depends on
  // where the tree lies. A change to the sample log has to be carried into these numbers as well
  // as into sample_new.adi.
  EXPECT_NE(outcome.out.find("7 records written; added 6 frequency, 3 QSL via, 7 operator, 7 name, "
                             "5 QTH, 2 mode fields"),
            std::string::npos)
      << outcome.out;
}

TEST_F(CommandLine, OperatorChecksComeOnceBeforeAnySource) {
  // The source is one that would convert, so the refusals stem from the operator settings alone.
  // In the first row both the default operator and the list are unset, and the message shows that
  // the default is checked first. In the last row "," splits into empty entries, which are
  // dropped, so the list counts as empty although the option was given.
  cli_.WriteFile("a.adi", kHeader + "<call:5>QX2AA <eor>\r\n");
  struct Row {
    Arguments arguments;
    const char* message;
  } rows[] = {
      {{"convert", "a.adi"}, kNoDefaultOperator},
      {{"convert", "--no-default-operator", "a.adi"}, kEmptyOperatorList},
      {{"convert", "--operators", ",", "--default-operator", "QX7OP", "a.adi"}, kEmptyOperatorList},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.arguments));
    const Outcome outcome = cli_.Run(row.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, row.message);
  }
  EXPECT_FALSE(fs::exists(cli_.Path("a_new.adi")));
}

TEST_F(CommandLine, EachSourceInTurnWithTheWorstStatus) {
  cli_.WriteFile("good.adi", kHeader + "<call:5>QX2AA <eor>\r\n");
  // Text stands before the first field and no <eoh> follows, so the source is refused. A log that
  // starts directly with a field is accepted, as a later test shows.
  cli_.WriteFile("noheader.adi", "QX2AA\r\n<call:5>QX2AA <eor>\r\n");
  // A log whose output is larger than the file size the runs below allow.
  std::string large = kHeader;
  // Each record is 33 bytes, so the source has 6600. The limit of 4 blocks used below is 2048 or
  // 4096 bytes, depending on the shell's block size, and the output passes it either way, while
  // the small output of good.adi stays under it.
  for (int i = 0; i < 200; ++i) large += "<call:5>QX2AA <mode:3>PSK <eor>\r\n";
  cli_.WriteFile("broken.adi", large);
  // Stands for an earlier output. It must survive the failed conversion unchanged, which shows
  // that a file is replaced only once its successor is complete.
  cli_.WriteFile("broken_new.adi", "kept");
  // The good source comes last on purpose: it must still be converted after two refusals, and its
  // success must not lower the status from 2.
  const Outcome refused =
      cli_.Run({"convert", "--no-operator-field", "-q", "missing.adi", "noheader.adi", "good.adi"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "qsomend: missing.adi: Source file not exists!\n"
            "qsomend: noheader.adi: No ADIF header end (<eoh>) in source file!\n");
  EXPECT_EQ(refused.out, "");
  // Read whole rather than through Output, so that the header is checked too: the converter line
  // goes in just before <eoh>, after the source's own header text.
  EXPECT_EQ(cli_.ReadFile("good_new.adi"), "ADIF export\r\n\r\n" +
                                               std::string(qsomend::kConverterLine) +
                                               "\r\n<eoh>\r\n"
                                               "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n");

#if !defined(_WIN32)  // no file size limit there: tests/windows fails a source another way
  // The trap ignores SIGXFSZ, and the program inherits that. By default the signal would kill it
  // at the limit; ignored, the write fails with an error that the program can report.
  const qsomend::testing::CommandLineHarness::Options limit{{}, "ulimit -f 4; trap '' XFSZ; ", {}};
  const Outcome failed =
      cli_.Run({"convert", "--no-operator-field", "broken.adi", "good.adi"}, limit);
  // A failed write gives 1, where a refused source gives 2. The rest of the message depends on the
  // system, so only its start is compared: rfind with position 0 matches at the beginning or not
  // at all. The newline count ensures that the failure is reported once.
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err.rfind("qsomend: broken.adi: ", 0), 0U) << failed.err;
  EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1);
  EXPECT_EQ(cli_.ReadFile("broken_new.adi"), "kept");
  EXPECT_NE(failed.out.find("good.adi -> good_new.adi: 1 record written"), std::string::npos);

  // With a single source a failure is reported without the source's name in front. The search for
  // "broken.adi" would not be tripped by the output's name, because "broken_new.adi" does not
  // contain it.
  const Outcome one = cli_.Run({"convert", "--no-operator-field", "broken.adi"}, limit);
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.err.rfind("qsomend: ", 0), 0U) << one.err;
  EXPECT_EQ(one.err.find("broken.adi"), std::string::npos) << one.err;
#endif
}

// An empty argument is named as the shell would write it, in a message and in the report.
TEST_F(CommandLine, AnEmptySourceIsNamedAsTwoQuotes) {
  cli_.WriteFile("good.adi", kHeader + "<call:5>QX2AA <eor>\r\n");
  // The empty name alone and after a good source: the message must be the same, and the status 2
  // both times.
  for (const Arguments& sources : {Arguments{""}, Arguments{"good.adi", ""}}) {
    SCOPED_TRACE(::testing::PrintToString(sources));
    const Outcome outcome =
        cli_.Run(Convert({"--no-operator-field", "-q", "--report", "r.csv"}, sources, {}));
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "qsomend: '': No source file set!\n");
    // The leading CR LF ties the match to the start of a row. After the name come four empty
    // columns, for line, call, date and time, then the reason, then an empty last column.
    EXPECT_NE(cli_.ReadFile("r.csv").find("\r\n'',,,,,No source file set!,\r\n"), std::string::npos)
        << cli_.ReadFile("r.csv");
  }
}

// A field whose length cannot be used stays as it stood, the run goes on, and the summary
// says where such fields stand.
TEST_F(CommandLine, TheSummaryNamesFieldsLeftAsTheyStood) {
  struct Row {
    const char* field;
    const char* summary;
  } rows[] = {
      {"<comment:5:S>hello",
       "; 1 field left as they stood (a length that cannot be used: "
       "line 4: comment length '5:S')\n"},
      {"<comment:-5>7.025 tnx",
       "; 1 field left as they stood (a length that cannot be used: "
       "line 4: comment length '-5')\n"},
      {"<notes:-2>",
       "; 1 field left as they stood (a length that cannot be used: line 4: notes "
       "length '-2')\n"},
      {"<band:>20M",
       "; 1 field left as they stood (a length that cannot be used: line 4: band "
       "length '')\n"},
      {"<mode:x>PSK",
       "; 1 field left as they stood (a length that cannot be used: line 4: mode "
       "length 'x')\n"},
      {"<comment:0x5>hello",
       "; 1 field left as they stood (a length that cannot be used: "
       "line 4: comment length '0x5')\n"},
      {"<notes:5:s>Tom x",
       "; 1 field left as they stood (a length that cannot be used: line 4: "
       "notes length '5:s')\n"},
  };
  std::string all = kHeader + "<call:5>QX1AA <eor>\r\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    const std::string record = std::string("<call:5>QX2AA ") + row.field + " <eor>\r\n";
    cli_.WriteFile("a.adi", "ADIF export\r\n<adif_ver:5>3.1.0\r\n<eoh>\r\n" + record);
    all += record;
    const Outcome outcome = cli_.Run({"convert", "--no-settings", "--no-operator-field", "a.adi"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_NE(outcome.out.find(row.summary), std::string::npos) << outcome.out;
    const std::string out = cli_.ReadFile("a_new.adi");
    EXPECT_NE(out.find(row.field), std::string::npos) << out;
  }
  // Five places are listed; the count says how many there are.
  cli_.WriteFile("all.adi", all);
  const Outcome outcome = cli_.Run({"convert", "--no-settings", "--no-operator-field", "all.adi"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // Eight records count, the seven with an unusable length included: such a field does not cost
  // its record.
  EXPECT_NE(outcome.out.find("8 records written;"), std::string::npos) << outcome.out;
  EXPECT_NE(
      outcome.out.find("; 7 fields left as they stood (a length that cannot be used: line 4: "
                       "comment length '5:S', line 5: comment length '-5', line 6: notes "
                       "length '-2', line 7: band length '', line 8: mode length 'x', ...)\n"),
      std::string::npos)
      << outcome.out;
}

// A log whose first field comes first has no header: it is converted, and the summary says so.
TEST_F(CommandLine, ALogWithoutAHeaderConvertsAndTheSummarySaysSo) {
  // A byte-order mark and an empty line stand before the first field; neither counts as header
  // text. Line ends are bare LF and the separators tabs, to show how these come out.
  cli_.WriteFile("plain.adi", "\xEF\xBB\xBF\n<call:5>QX2AA\t<mode:3>PSK\t<eor>\n");
  cli_.WriteFile("with.adi", kHeader + "<call:5>QX2AA <eor>\r\n");
  // Two sources in one run show that "no header" is said per source and does not carry over to the
  // next.
  const Outcome outcome =
      cli_.Run({"convert", "--no-settings", "--no-operator-field", "plain.adi", "with.adi"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out,
            "plain.adi -> plain_new.adi: 1 record written; added 0 frequency, 0 QSL via, 0 "
            "operator, 0 name, 0 QTH, 1 mode fields; no header\n"
            "with.adi -> with_new.adi: 1 record written; added 0 frequency, 0 QSL via, 0 "
            "operator, 0 name, 0 QTH, 0 mode fields\n");
  // A header is made of the converter line and <eoh>, without the byte-order mark. PSK becomes
  // PSK31 with its length raised from 3 to 5, the one mode field in the summary, and the line ends
  // become CR LF.
  EXPECT_EQ(cli_.ReadFile("plain_new.adi"), std::string(qsomend::kConverterLine) +
                                                "\r\n<eoh>\r\n"
                                                "<call:5>QX2AA\t\t\r\n   <mode:5>PSK31 \r\n"
                                                "   <eor>\r\n   \r\n");
}

TEST_F(CommandLine, OperatorOptions) {
  // The comment names QX9OP first, yet the first row expects QX7OP first: operators are written in
  // list order. Taking both calls out of the 18 characters leaves "op , tnx", 8 long; taking out
  // only QX7OP leaves 13. The default QX1AA does not appear because calls were found.
  cli_.WriteFile("a.adi", kHeader + "<comment:18>op QX9OP,QX7OP tnx <eor>\r\n");
  struct Row {
    Arguments arguments;
    const char* record;
  } rows[] = {
      {{"--operators", "QX7OP", "--operators", "qx9op", "--default-operator", "QX1AA"},
       "<operator:5>QX7OP \r\n   <operator:5>QX9OP \r\n   <comment:8>op , tnx \r\n   <eor>\r\n"},
      {{"--operators", "QX7OP", "--no-default-operator"},
       "<operator:5>QX7OP \r\n   <comment:13>op QX9OP, tnx \r\n   <eor>\r\n   \r\n"},
      {{"--no-operator-field"}, "<comment:18>op QX9OP,QX7OP tnx \r\n   <eor>\r\n   \r\n   \r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.arguments));
    const Outcome outcome = cli_.Run(Convert({"-q"}, row.arguments, {"a.adi"}));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(Output("a_new.adi"), row.record);
  }
}

// Calls given on the command line are made as the window's Add makes them: no spaces at their
// ends, upper case (a to z); entries left empty are dropped, an empty default is none.
TEST_F(CommandLine, CallsAreMadeAsTheWindowAddsThem) {
  // One record with a listed call in its comment and one without, so that a single output shows
  // both the list and the default operator at work.
  cli_.WriteFile("a.adi", kHeader + "<comment:8>op QX9OP <eor>\r\n<comment:3>tnx <eor>\r\n");
  const std::string converted =
      "<operator:5>QX9OP \r\n   <comment:2>op \r\n   <eor>\r\n   \r\n"
      "<operator:5>QX7OP \r\n   <comment:3>tnx \r\n   <eor>\r\n   \r\n";
  struct Row {
    Arguments arguments;
    int status;
    const char* err;
  } rows[] = {
      {{"--operators", "qx7op,qx9op", "--default-operator", "qx7op"}, 0, ""},
      {{"--operators", "QX7OP, QX9OP", "--default-operator", "QX7OP"}, 0, ""},
      {{"--operators", " qx9op ,, ,", "--operators", "QX7OP ", "--default-operator", " qX7oP "},
       0,
       ""},
      {{"--operators", "QX9OP", "--default-operator", " "}, 2, kNoDefaultOperator},
      {{"--operators", " , ", "--default-operator", "QX7OP"}, 2, kEmptyOperatorList},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.arguments));
    fs::remove(cli_.Path("a_new.adi"));
    // Settings are left out so that the calls can come from the options only; the two refused rows
    // depend on nothing else filling the gap.
    const Outcome outcome = cli_.Run(Convert({"-q", "--no-settings"}, row.arguments, {"a.adi"}));
    EXPECT_EQ(outcome.status, row.status);
    EXPECT_EQ(outcome.err, row.err);
    if (row.status == 0) {
      EXPECT_EQ(Output("a_new.adi"), converted);
    }
  }
}

TEST_F(CommandLine, ReadsTheWindowsSettingsFileAndLetsOptionsOverrideIt) {
  cli_.WriteFile("a.adi", kHeader + "<comment:8>op QX9OP <eor>\r\n");
  WriteSettings("TRUE\r\nTRUE\r\n0\r\nQX9OP\r\nQX7OP\r\n");
  // The second switch is off and the index is -1, so this file sets no default operator and the
  // run is still accepted.
  cli_.WriteFile("other.ini", "TRUE\r\nFALSE\r\n-1\r\nQX9OP\r\n");
  // LoadSettings quietly accepts a path with no file or with a folder there, as a first start. For
  // a path named with --settings the command line must therefore refuse both itself, as the last
  // two rows expect.
  fs::create_directory(cli_.Path("folder"));
  ExpectRuns({
      // The default operator is entry 0 of the sorted list: QX7OP.
      {{}, 0, "", "<operator:5>QX9OP \r\n   <comment:2>op \r\n   <eor>\r\n   \r\n"},
      {{"--no-operator-field"}, 0, "", "<comment:8>op QX9OP \r\n   <eor>\r\n   \r\n   \r\n"},
      {{"--settings", "other.ini"},
       0,
       "",
       "<operator:5>QX9OP \r\n   <comment:2>op \r\n   <eor>\r\n   \r\n"},
      {{"--no-settings"}, 2, kNoDefaultOperator, nullptr},
      {{"--settings", "missing.ini"},
       2,
       "qsomend: cannot open missing.ini: No such file or directory\n",
       nullptr},
      {{"--settings", "folder"}, 2, "qsomend: cannot read folder: Is a directory\n", nullptr},
  });
}

// A settings file that cannot be read stops no run that the options describe whole: it is a
// warning naming the file and the line. Otherwise the run stops and says how to go on.
TEST_F(CommandLine, ABrokenSettingsFileIsAWarningWhenTheOptionsSuffice) {
  cli_.WriteFile("a.adi", kHeader + "<comment:8>op QX9OP <eor>\r\n");
  cli_.WriteFile("broken.ini", "TRUE\r\nTRUE\r\nx\r\nQX1AA\r\n");
  cli_.WriteFile("escape.ini", "TRUE\r\nTRUE\r\n\x1b[2J\r\n");
  const std::string defaultFile = WriteSettings("TRUE\r\nTRUE\r\nabc\r\nQX9OP\r\n");
  const std::string going = "; going on with the options alone\n";
  const std::string stop = " (use --settings FILE or --no-settings)\n";
  ExpectRuns({
      {{"--settings", "broken.ini", "--operators", "QX9OP", "--default-operator", "QX7OP"},
       0,
       "qsomend: warning: settings file broken.ini, line 3: 'x' is not a valid integer value" +
           going,
       "<operator:5>QX9OP \r\n   <comment:2>op \r\n   <eor>\r\n   \r\n"},
      {{"--settings", "broken.ini", "--no-operator-field"},
       0,
       "qsomend: warning: settings file broken.ini, line 3: 'x' is not a valid integer value" +
           going,
       "<comment:8>op QX9OP \r\n   <eor>\r\n   \r\n   \r\n"},
      {{"--no-operator-field"},
       0,
       "qsomend: warning: settings file " + defaultFile +
           ", line 3: 'abc' is not a valid integer value" + going,
       "<comment:8>op QX9OP \r\n   <eor>\r\n   \r\n   \r\n"},
      {{"--settings", "broken.ini"},
       2,
       "qsomend: settings file broken.ini, line 3: 'x' is not a valid integer value" + stop,
       nullptr},
      {{"--settings", "broken.ini", "--operators", "QX9OP"},
       2,
       "qsomend: settings file broken.ini, line 3: 'x' is not a valid integer value" + stop,
       nullptr},
      {{},
       2,
       "qsomend: settings file " + defaultFile + ", line 3: 'abc' is not a valid integer value" +
           stop,
       nullptr},
      {{"--settings", "escape.ini"},
       2,
       "qsomend: settings file escape.ini, line 3: '\\x1b[2J' is not a valid integer value" + stop,
       nullptr},
  });
  // The command line never writes the settings file.
  EXPECT_EQ(cli_.ReadFile("broken.ini"), "TRUE\r\nTRUE\r\nx\r\nQX1AA\r\n");
}

// A settings file whose content cannot be known stops the command, also when the options would
// do: its switches might turn off what the options add ("--operators" on a file that says "no
// operator fields"). A file larger than any settings file is one such, a device without end too.
TEST_F(CommandLine, ASettingsFileThatCannotBeReadStopsTheCommand) {
  cli_.WriteFile("a.adi", kHeader + "<comment:8>op QX9OP <eor>\r\n");
  // LimitedInput refuses only what goes beyond 1048576 bytes, so the loop has to pass that size:
  // 17 bytes of settings and 149795 entries of 7 bytes make 1048582. The number repeats
  // kLargestSettingsFile and has to grow with it.
  std::string large = "FALSE\r\nTRUE\r\n-1\r\n";
  while (large.size() <= (1u << 20)) large += "QX1AB\r\n";
  cli_.WriteFile("large.ini", large);
  const std::vector<std::string> whole = {"--operators", "QX9OP", "--default-operator", "QX7OP"};
  const auto with = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), whole.begin(), whole.end());
    return arguments;
  };
#if defined(_WIN32)
  // A file another program holds open, as the window's own settings file too.
  cli_.WriteFile("held.ini", "TRUE\r\nTRUE\r\n-1\r\n");
  // The file is held for as long as this object lives, so it must outlast the runs below.
  const qsomend::testing::HeldOpen holder(cli_.Path("held.ini"));
  // Asked of the system rather than written out, because the text depends on the language of the
  // Windows installation.
  const std::string held =
      qsomend::SystemErrorText(qsomend::WindowsErrorCode(ERROR_SHARING_VIOLATION));
  ExpectRuns({
      {with({"--settings", "held.ini"}), 1, "qsomend: cannot open held.ini: " + held + "\n",
       nullptr},
      {with({"--settings", "large.ini"}), 1, "qsomend: cannot read large.ini: File too large\n",
       nullptr},
  });
  const std::string own = WriteSettings("TRUE\r\nTRUE\r\n-1\r\n");
  const qsomend::testing::HeldOpen ownHolder(own);
  ExpectRuns({{with({}), 1, "qsomend: cannot open " + own + ": " + held + "\n", nullptr}});
#else
  // A link to itself, so a path through it can neither be resolved nor be said to hold no file.
  // That separates it from a first start, which LoadSettings accepts silently.
  fs::create_directory_symlink("loop", cli_.Path("loop"));
  // The link fails before anything is opened, the other two while reading. /dev/zero has no line
  // end either, so without the byte limit the first line would grow without end.
  ExpectRuns({
      {with({"--settings", "loop/qsomend.ini"}), 1,
       "qsomend: cannot open loop/qsomend.ini: Too many levels of symbolic links\n", nullptr},
      {with({"--settings", "large.ini"}), 1, "qsomend: cannot read large.ini: File too large\n",
       nullptr},
      {with({"--settings", "/dev/zero"}), 1, "qsomend: cannot read /dev/zero: File too large\n",
       nullptr},
  });
  // The window's own settings file, in a folder that cannot be looked into.
  fs::create_directories(cli_.SettingsHome());
  // Clears the name for the link. The link's target is relative to the folder it stands in, so
  // "qsomend" points at itself.
  fs::remove_all(cli_.SettingsHome() / "qsomend");
  fs::create_directory_symlink("qsomend", cli_.SettingsHome() / "qsomend");
  const std::string looped = (cli_.SettingsHome() / "qsomend" / "qsomend.ini").string();
  ExpectRuns({
      {with({}), 1, "qsomend: cannot open " + looped + ": Too many levels of symbolic links\n",
       nullptr},
  });
#endif
}

}  // namespace
