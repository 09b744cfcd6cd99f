// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/change_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/memory_file_system.h"

namespace qsomend {
namespace {

// Runs conversions over an in-memory file system and checks the list of changes they collect, as
// report rows, as source lines and as places in the output. The fixture converts kSource afresh
// for each of its tests and keeps the written file, so that recorded places can be held against
// real bytes. A second conversion, with a value of three megabytes, checks the same places at a
// larger scale. The remaining tests need no conversion: files that cannot be read, CSV quoting and
// the grouping of changes into kinds.
constexpr char kSource[] =
    "ADIF export\r\n<EOH>\r\n"
    "<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 <band:3>20M\r\n"
    "<mode:3>PSK <rst_sent:3>599 <rst_rcvd:3>599 <notes:13>Jan, Riverton\r\n"
    "<comment:32>14 070kHz QSL via QX5MG op QX9OP\r\n"
    "<eor>\r\n"
    "<call:5>QX2AA <qso_date:8>20040316 <time_on:4>0900 <mode:3>SSB <eor>\r\n"
    "<call:5>QX3BB <eor> <call:5>QX3CC <comment:10>a\"b, QX9OP <eor>\r\n";

// googletest builds a new fixture for each test, so rows and files of one test cannot reach
// another.
class ChangeRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.AddFolder("/home/op");
    files_.AddFile("/home/op/log.adi", kSource);
    OperatorSettings settings;
    settings.Operators = {"QX7OP", "QX9OP"};
    settings.DefaultOperator = "QX7OP";
    // With the second member left empty, the output lands beside the source as log_new.adi, the
    // name read back below.
    RunRequest request{"/home/op/log.adi", {}};
    // Must be set before the run, which fills rows_ through this pointer.
    request.changes = &rows_;
    NoProgress progress;
    const RunResult result = RunConversion(conversion_, request, settings, progress, files_);
    // A fatal failure in SetUp keeps the test body from running, and it comes before the
    // dereference below, which needs a written file.
    ASSERT_EQ(result.refusal, "");
    output_ = *files_.Contents("/home/op/log_new.adi");
  }

  testing::MemoryFileSystem files_;
  Conversion conversion_;
  ChangeRows rows_;
  // A copy of the converted file; the outputStart and outputEnd of each record are byte offsets
  // into it.
  std::string output_;
};

// The first record gives seven rows, one for each change. Its comment loses frequency, manager and
// call in turn, so "14 070kHz QSL via QX5MG op QX9OP" ends as "op". QX3BB has neither date nor
// time, which leaves two empty columns rather than fewer columns.
TEST_F(ChangeRowsTest, RowsAreTheReportsRows) {
  std::vector<std::string> csv;
  for (const ChangeRows::Row& row : rows_.Rows()) csv.push_back(rows_.Csv("log.adi", row));
  const std::vector<std::string> expected = {
      "log.adi,3,QX4AB,20040315,1830,added FREQ,14.070",
      "log.adi,3,QX4AB,20040315,1830,added QSL_VIA,QX5MG",
      "log.adi,3,QX4AB,20040315,1830,added OPERATOR (from comment),QX9OP",
      "log.adi,3,QX4AB,20040315,1830,rewrote COMMENT,op",
      "log.adi,3,QX4AB,20040315,1830,added NAME (from notes),Jan",
      "log.adi,3,QX4AB,20040315,1830,added QTH (from notes),Riverton",
      "log.adi,3,QX4AB,20040315,1830,changed MODE,PSK -> PSK31",
      "log.adi,7,QX2AA,20040316,0900,added OPERATOR (default),QX7OP",
      "log.adi,8,QX3BB,,,added OPERATOR (default),QX7OP",
      "log.adi,8,QX3CC,,,added OPERATOR (from comment),QX9OP",
      "log.adi,8,QX3CC,,,rewrote COMMENT,\"a\"\"b,\"",
  };
  EXPECT_EQ(csv, expected);
  // Records are counted apart from rows: eleven changes belong to four records. The tests below
  // index Records() by this order.
  ASSERT_EQ(rows_.Records().size(), 4u);
  EXPECT_EQ(kChangeReportHeader, "source,line,call,qso_date,time_on,change,value");
}

TEST_F(ChangeRowsTest, RecordsKnowTheirSourceLinesAndTheirPlaceInTheOutput) {
  struct Row {
    const char* name;
    std::int64_t firstLine, lastLine;
    std::string written;
  };
  const Row rows[] = {
      {"over four lines", 3, 6,
       "<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 \r\n"
       "   <band:3>20M <rst_sent:3>599 <rst_rcvd:3>599 <freq:6>14.070 \r\n"
       "   <qsl_via:5>QX5MG <operator:5>QX9OP <comment:2>op \r\n"
       "   <name:3>Jan <qth:8>Riverton <mode:5>PSK31 <eor>\r\n"},
      {"one line", 7, 7,
       "<call:5>QX2AA <qso_date:8>20040316 \r\n   <time_on:4>0900 <mode:3>SSB \r\n"
       "   <operator:5>QX7OP \r\n   <eor>\r\n"},
      {"first of two on a line", 8, 8,
       "<call:5>QX3BB \r\n   <operator:5>QX7OP \r\n   <eor> \r\n   \r\n"},
  };
  // Stops before the loop could index past the records; the fourth record has no row here and is
  // checked by its end alone.
  ASSERT_GE(rows_.Records().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    const ChangeRows::Record& record = rows_.Records()[i];
    EXPECT_EQ(record.firstLine, rows[i].firstLine);
    EXPECT_EQ(record.lastLine, rows[i].lastLine);
    // substr cuts a count that is too long without complaint, so an end beyond the output has to
    // be caught here.
    ASSERT_LE(record.outputEnd, output_.size());
    EXPECT_EQ(output_.substr(record.outputStart, record.outputEnd - record.outputStart),
              rows[i].written);
  }
  // The last record ends the output.
  EXPECT_EQ(rows_.Records().back().outputEnd, output_.size());
}

// Source text comes back as whole lines joined by a bare \n, without the CR and without a line end
// after the last; output text comes back byte for byte. The calls skip ahead and go back on
// purpose, so the order of the expectations is part of the test.
TEST_F(ChangeRowsTest, RecordTextsReadBothFilesForwardAndAgainFromTheStart) {
  RecordTexts texts(files_, "/home/op/log.adi", "/home/op/log_new.adi");
  const auto& records = rows_.Records();
  const auto after = [&](std::size_t i) {
    return texts.OutputBytes(records[i].outputStart, records[i].outputEnd);
  };
  const auto before = [&](std::size_t i) {
    return texts.SourceLines(records[i].firstLine, records[i].lastLine);
  };
  // In order, then back to the first, then a record on the line just read.
  EXPECT_EQ(before(0),
            "<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 <band:3>20M\n"
            "<mode:3>PSK <rst_sent:3>599 <rst_rcvd:3>599 <notes:13>Jan, Riverton\n"
            "<comment:32>14 070kHz QSL via QX5MG op QX9OP\n"
            "<eor>");
  EXPECT_EQ(after(0),
            output_.substr(records[0].outputStart, records[0].outputEnd - records[0].outputStart));
  EXPECT_EQ(before(1), "<call:5>QX2AA <qso_date:8>20040316 <time_on:4>0900 <mode:3>SSB <eor>");
  EXPECT_EQ(after(2), "<call:5>QX3BB \r\n   <operator:5>QX7OP \r\n   <eor> \r\n   \r\n");
  EXPECT_EQ(before(0).substr(0, 14), "<call:5>QX4AB ");
  EXPECT_EQ(after(0).substr(0, 14), "<call:5>QX4AB ");
  EXPECT_EQ(before(2), "<call:5>QX3BB <eor> <call:5>QX3CC <comment:10>a\"b, QX9OP <eor>");
  EXPECT_EQ(before(3), before(2));
  EXPECT_EQ(after(3), output_.substr(records[3].outputStart));
  // Beyond the files: what there is.
  EXPECT_EQ(texts.SourceLines(9, 12), "");
  // The range starts two bytes before the end and asks for twelve; only the two that exist are
  // returned.
  EXPECT_EQ(texts.OutputBytes(output_.size() - 2, output_.size() + 10), "\r\n");
}

// Places stay right past the output buffer's megabyte, where large pieces go straight through.
TEST(ChangeRows, PlacesHoldPastTheOutputBuffer) {
  testing::MemoryFileSystem files;
  const std::string big(3 << 20, 'x');
  // The declared length covers "op ", the big text and the space after it: 3 + 3145728 + 1, hence
  // size() + 4. A smaller number would leave part of the text outside the value.
  files.AddFile("/log.adi", "<eoh>\r\n<call:3>QX1 <comment:" + std::to_string(big.size() + 4) +
                                ">op " + big + " <eor>\r\n<call:3>QX2 <comment:3>op  <eor>\r\n");
  OperatorSettings settings;
  // Keeps OPERATOR fields out of this run, although both comments hold "op".
  settings.UseOperatorField = false;
  ChangeRows rows;
  RunRequest request{"/log.adi", {}};
  request.changes = &rows;
  Conversion conversion;
  NoProgress progress;
  ASSERT_EQ(RunConversion(conversion, request, settings, progress, files).refusal, "");
  const std::string output = *files.Contents("/log_new.adi");
  ASSERT_EQ(rows.Records().size(), 2u);
  const auto written = [&](std::size_t i) {
    const ChangeRows::Record& record = rows.Records()[i];
    return output.substr(record.outputStart, record.outputEnd - record.outputStart);
  };
  EXPECT_TRUE(written(0).starts_with("<call:3>QX1 "));
  EXPECT_GT(written(0).size(), big.size());
  // This record starts more than three megabytes into the output, so a place that lost count of
  // the large piece would show here.
  EXPECT_TRUE(written(1).starts_with("<call:3>QX2 "));
  // One after the other, up to the output's end.
  EXPECT_EQ(rows.Records()[0].outputEnd, rows.Records()[1].outputStart);
  EXPECT_EQ(rows.Records()[1].outputEnd, output.size());
  RecordTexts texts(files, "/log.adi", "/log_new.adi");
  EXPECT_EQ(texts.OutputBytes(rows.Records()[1].outputStart, rows.Records()[1].outputEnd),
            written(1));
  EXPECT_EQ(texts.SourceLines(3, 3), "<call:3>QX2 <comment:3>op  <eor>");
}

// The constructor does not throw for missing files; the error comes from the first read,
// separately for source and output.
TEST(RecordTexts, AFileThatCannotBeReadIsAnError) {
  testing::MemoryFileSystem files;
  RecordTexts texts(files, "/gone.adi", "/gone_new.adi");
  EXPECT_THROW((void)texts.SourceLines(1, 2), Error);
  EXPECT_THROW((void)texts.OutputBytes(0, 10), Error);
}

// A comma, a double quote or a line break puts the field in quotes, and an inner quote is doubled:
// a"b becomes "a""b". Bytes above 0x7f do not call for quotes and pass unchanged.
TEST(CsvField, QuotesOnlyWhatNeedsIt) {
  struct Row {
    const char* name;
    std::string value;
    std::string field;
  };
  const Row rows[] = {
      {"plain", "QX5MG", "QX5MG"},
      {"empty", "", ""},
      {"comma", "Tom, Riverton", "\"Tom, Riverton\""},
      {"double quote doubled", "a\"b", "\"a\"\"b\""},
      {"line break", std::string("a\r\nb"), "\"a\r\nb\""},
      {"8-bit bytes kept", "M\xfcnchen", "M\xfcnchen"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CsvField(row.value), row.field);
  }
}

// Several changes share a kind: a call from the comment and the default operator are both
// kOperator. The list is written by hand, so a new Change needs its own line here.
TEST(ChangeKind, EveryChangeHasAKind) {
  EXPECT_EQ(KindOf(Change::kFrequencyAdded), ChangeKind::kFrequency);
  EXPECT_EQ(KindOf(Change::kQslViaAdded), ChangeKind::kQslVia);
  EXPECT_EQ(KindOf(Change::kOperatorFromComment), ChangeKind::kOperator);
  EXPECT_EQ(KindOf(Change::kDefaultOperator), ChangeKind::kOperator);
  EXPECT_EQ(KindOf(Change::kNameFromNotes), ChangeKind::kNameAndQth);
  EXPECT_EQ(KindOf(Change::kQthFromNotes), ChangeKind::kNameAndQth);
  EXPECT_EQ(KindOf(Change::kModeChanged), ChangeKind::kMode);
  EXPECT_EQ(KindOf(Change::kCommentRewritten), ChangeKind::kComment);
  EXPECT_EQ(KindOf(Change::kCommentRemoved), ChangeKind::kComment);
  EXPECT_EQ(KindOf(Change::kCopiedUnconverted), ChangeKind::kLeftAsItStood);
  EXPECT_EQ(KindOf(Change::kLeftAsItStood), ChangeKind::kLeftAsItStood);
}

}  // namespace
}  // namespace qsomend
