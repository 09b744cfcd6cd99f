// SPDX-License-Identifier: GPL-3.0-or-later
// The review's rules, headless: the rows of a real run, a fake face, scripted dialogs.
#include "window/review_behaviour.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/run.h"
#include "tests/support/memory_file_system.h"
#include "tests/window/disk_folder.h"
#include "tests/window/fakes.h"
#include "tests/window/sample_log.h"

namespace qsomend {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
using testing::DiskFolder;
using testing::kSampleLog;
using testing::WriteDiskFile;

// Both paths exist only in the in-memory file system. The second is the name the run itself gives
// the conversion of the first, so the tests can look for the output there without asking the run.
constexpr char kLog[] = "/home/op/log.adi";
constexpr char kOutput[] = "/home/op/log_new.adi";

// Converts source into its output beside it, as Go! does, and gives the run for a review.
ReviewRun Convert(FileSystem& files, const std::string& source) {
  // The call found in a record's own text wins over the default: the sample's first record gets
  // QX9OP from its comment, while the second, which names nobody, gets QX7OP.
  OperatorSettings settings;
  settings.Operators = {"QX7OP", "QX9OP"};
  settings.DefaultOperator = "QX7OP";
  // The run fills these rows through the raw pointer in the request, and the returned ReviewRun
  // then takes over the shared pointer. Moving the pointer does not move the rows themselves.
  auto rows = std::make_shared<ChangeRows>();
  RunRequest request{source, {}};
  request.changes = rows.get();
  // With a FIFO as output, the caller must have a reader open before the conversion starts, as the
  // FIFO test below does.
  request.waitForReader = false;
  Conversion conversion;
  NoProgress progress;
  const RunResult result = RunConversion(conversion, request, settings, progress, files);
  // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that returns
  // void. After a refusal the caller still gets a run, with whatever rows and path there are.
  EXPECT_EQ(result.refusal, "");
  // The output is identified right after the run, before a test can touch the file. The review
  // needs this identity to tell the run's own output from another file that later takes its name.
  return {std::move(rows), source, result.outputPath, files.IdentifyOutput(result.outputPath)};
}

// One record of the given changes, for rows no log needs to make.
ReviewRun RunOf(const std::vector<RecordChange>& changes, const std::string& call = "QX1AB") {
  // No file is read or written here, and the output identity stays empty. Such a run serves cells,
  // copies and saves, not the panes that show a record's text.
  auto rows = std::make_shared<ChangeRows>();
  // The leading 1 is the source line, which comes back as the second column of a copied row:
  // "/home/op/log.adi,1,QX1AB,...". One record with many changes gives one row for each change.
  rows->RecordChanged({1, call, "20040315", "1830", changes, 1, 0, 0});
  return {std::move(rows), kLog, kOutput, {}};
}

// Holds the fakes and the review under test. Each test starts with the sample log already
// converted and its eight changes shown in report order, with no record current. A test that needs
// another log replaces the file and calls Open again.
class ReviewBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.AddFile(kLog, kSampleLog);
    Open(Convert(files_, kLog));
  }

  // Starts a review on a clean face. The old review goes first, since it was built on the same
  // face object that is reset next. The dialogs are not reset, so their messages and answers carry
  // over from one Open to the next.
  void Open(ReviewRun run, FileSystem* files = nullptr) {
    review_.reset();
    face_ = testing::FakeReviewFace();
    review_ = std::make_unique<ReviewBehaviour>(face_, dialogs_, files != nullptr ? *files : files_,
                                                std::move(run));
    review_->Start();
  }

  // Reads through Cell and ShownCount, so the result reflects the current filter and sort and has
  // the cell's shortened, escaped form. It is empty when no row is shown.
  [[nodiscard]] Texts Column(ReviewBehaviour::Column column) const {
    Texts texts;
    for (std::size_t row = 0; row < review_->ShownCount(); ++row) {
      texts.push_back(review_->Cell(row, column));
    }
    return texts;
  }

  // Ranges include both ends. At least one row must be shown: with none, 0 - 1 wraps around to the
  // largest size_t.
  void SelectAll() { face_.selection = {{0, review_->ShownCount() - 1}}; }

  // The review is declared last and so destroyed first, while the file system, dialogs and face it
  // was given still exist.
  testing::MemoryFileSystem files_;
  testing::FakeDialogs dialogs_;
  testing::FakeReviewFace face_;
  std::unique_ptr<ReviewBehaviour> review_;
};

const Texts kAllValues = {"14.070", "QX5MG",    "QX9OP",        "op",
                          "Jan",    "Riverton", "PSK -> PSK31", "QX7OP"};

// The rows are the change report's rows, as `--report` writes them for this source.
TEST_F(ReviewBehaviourTest, ShowsTheReportsRows) {
  EXPECT_EQ(review_->Title(), "Review changes - /home/op/log.adi");
  EXPECT_EQ(review_->ShownCount(), 8u);
  EXPECT_EQ(face_.count, "8 of 8 changes shown");
  Texts titles;
  // Relies on the column enumerators running from 0 to kColumns - 1 without gaps, in the order
  // they stand on screen.
  for (int c = 0; c < ReviewBehaviour::kColumns; ++c) {
    titles.push_back(ReviewBehaviour::ColumnTitle(static_cast<ReviewBehaviour::Column>(c)));
  }
  EXPECT_EQ(titles, (Texts{"Line", "CALL", "QSO_DATE", "TIME_ON", "Change", "Value"}));
  EXPECT_EQ(Column(ReviewBehaviour::kCall),
            (Texts{"QX4AB", "QX4AB", "QX4AB", "QX4AB", "QX4AB", "QX4AB", "QX4AB", "QX2AA"}));
  EXPECT_EQ(Column(ReviewBehaviour::kLine), (Texts{"3", "3", "3", "3", "3", "3", "3", "7"}));
  EXPECT_EQ(Column(ReviewBehaviour::kValue), kAllValues);

  SelectAll();
  review_->Copy();
  const std::string source = kLog;
  // A copied row begins with the source path, which is no column of the list, and each row ends in
  // CR LF, the last one too. No header is copied.
  EXPECT_EQ(face_.clipboard, source + ",3,QX4AB,20040315,1830,added FREQ,14.070\r\n" + source +
                                 ",3,QX4AB,20040315,1830,added QSL_VIA,QX5MG\r\n" + source +
                                 ",3,QX4AB,20040315,1830,added OPERATOR (from comment),QX9OP\r\n" +
                                 source + ",3,QX4AB,20040315,1830,rewrote COMMENT,op\r\n" + source +
                                 ",3,QX4AB,20040315,1830,added NAME (from notes),Jan\r\n" + source +
                                 ",3,QX4AB,20040315,1830,added QTH (from notes),Riverton\r\n" +
                                 source + ",3,QX4AB,20040315,1830,changed MODE,PSK -> PSK31\r\n" +
                                 source +
                                 ",7,QX2AA,20040316,0900,added OPERATOR (default),QX7OP\r\n");
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(ReviewBehaviourTest, FiltersByKindAndByText) {
  const Texts kinds = ReviewBehaviour::KindChoices();
  EXPECT_EQ(kinds, (Texts{"All changes", "Frequency", "QSL via", "Operator", "Name and QTH", "Mode",
                          "Comment", "Left as it stood"}));
  struct Row {
    const char* name;
    const char* kind;
    const char* text;
    Texts values;
  };
  const Row rows[] = {
      {"all", "All changes", "", kAllValues},
      {"frequency", "Frequency", "", {"14.070"}},
      {"operator", "Operator", "", {"QX9OP", "QX7OP"}},
      {"name and QTH", "Name and QTH", "", {"Jan", "Riverton"}},
      {"mode", "Mode", "", {"PSK -> PSK31"}},
      {"comment", "Comment", "", {"op"}},
      {"left as it stood", "Left as it stood", "", {}},
      {"text in a value, any case", "All changes", "rIVER", {"Riverton"}},
      {"text in the call", "All changes", "qx2aa", {"QX7OP"}},
      {"text in the change", "All changes", "default", {"QX7OP"}},
      {"text in the date", "All changes", "0316", {"QX7OP"}},
      {"kind and text", "Operator", "qx9", {"QX9OP"}},
      {"nothing holds it", "All changes", "zz", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto kind = std::find(kinds.begin(), kinds.end(), row.kind);
    ASSERT_NE(kind, kinds.end());
    // Junk is put in the panes before each row, so that a Filter which left them alone would be
    // caught even if an earlier row had already emptied them.
    face_.panes = {"<none>", "", "", ""};
    // Filter takes the kind by its position in KindChoices: 0 is all changes and 3 is Operator,
    // the numbers that other tests pass directly.
    review_->Filter(static_cast<std::size_t>(kind - kinds.begin()), row.text);
    EXPECT_EQ(Column(ReviewBehaviour::kValue), row.values);
    // The second number stays the total of the run, whatever the filter; only the first follows
    // the rows shown.
    EXPECT_EQ(face_.count, std::to_string(row.values.size()) + " of 8 changes shown");
    // The rows changed under the panes: no record is current.
    EXPECT_EQ(face_.panes.sourceCaption, "Source");
  }
}

TEST_F(ReviewBehaviourTest, SortsByAnyColumn) {
  EXPECT_EQ(review_->SortColumn(), std::nullopt);
  // Values byte by byte: capitals first.
  review_->Sort(ReviewBehaviour::kValue, false);
  // Digits come before capitals and capitals before small letters, so "14.070" is first and "op"
  // comes last, after "Riverton".
  EXPECT_EQ(Column(ReviewBehaviour::kValue),
            (Texts{"14.070", "Jan", "PSK -> PSK31", "QX5MG", "QX7OP", "QX9OP", "Riverton", "op"}));
  EXPECT_EQ(review_->SortColumn(), ReviewBehaviour::kValue);
  // Lines as numbers, last first; equal lines keep the report's order.
  review_->Sort(ReviewBehaviour::kLine, true);
  EXPECT_TRUE(review_->SortDescending());
  EXPECT_EQ(Column(ReviewBehaviour::kValue),
            (Texts{"QX7OP", "14.070", "QX5MG", "QX9OP", "op", "Jan", "Riverton", "PSK -> PSK31"}));
  review_->Sort(ReviewBehaviour::kCall, false);
  EXPECT_EQ(Column(ReviewBehaviour::kCall).front(), "QX2AA");
  EXPECT_EQ(Column(ReviewBehaviour::kValue),
            (Texts{"QX7OP", "14.070", "QX5MG", "QX9OP", "op", "Jan", "Riverton", "PSK -> PSK31"}));
  review_->Sort(ReviewBehaviour::kQsoDate, true);
  EXPECT_EQ(Column(ReviewBehaviour::kQsoDate).front(), "20040316");
  review_->Sort(ReviewBehaviour::kTimeOn, false);
  EXPECT_EQ(Column(ReviewBehaviour::kTimeOn).front(), "0900");
  EXPECT_EQ(Column(ReviewBehaviour::kValue)[1], "14.070");
  review_->Sort(ReviewBehaviour::kChange, false);
  EXPECT_EQ(Column(ReviewBehaviour::kChange).front(), "added FREQ");
  EXPECT_EQ(Column(ReviewBehaviour::kChange).back(), "rewrote COMMENT");
  // Sorting and filtering together, either way round.
  review_->Filter(0, "qx");
  review_->Sort(ReviewBehaviour::kCall, true);
  // Rows with equal calls go back to the report's order, not to that of the sort by Change just
  // before, which would have put the added NAME ahead of the added QSL_VIA.
  EXPECT_EQ(Column(ReviewBehaviour::kValue),
            (Texts{"14.070", "QX5MG", "QX9OP", "op", "Jan", "Riverton", "PSK -> PSK31", "QX7OP"}));
  review_->Filter(3, "");
  EXPECT_EQ(Column(ReviewBehaviour::kValue), (Texts{"QX9OP", "QX7OP"}));
}

TEST_F(ReviewBehaviourTest, ShowsTheRecordBeforeAndAfter) {
  // Start makes no record current, so both panes have their bare captions and no text.
  EXPECT_EQ(face_.panes.sourceCaption, "Source");
  EXPECT_EQ(face_.panes.sourceText, "");
  EXPECT_EQ(face_.panes.writtenCaption, "Written");
  EXPECT_EQ(face_.panes.writtenText, "");

  // The last record, then back up to the first.
  review_->ShowRecordOf(7);
  EXPECT_EQ(face_.panes.sourceCaption, "Source, line 7");
  EXPECT_EQ(face_.panes.sourceText,
            "<call:5>QX2AA <qso_date:8>20040316 <time_on:4>0900 <mode:3>SSB <eor>");
  EXPECT_EQ(face_.panes.writtenCaption, "Written to /home/op/log_new.adi");
  EXPECT_EQ(face_.panes.writtenText,
            "<call:5>QX2AA <qso_date:8>20040316 \n"
            "   <time_on:4>0900 <mode:3>SSB \n"
            "   <operator:5>QX7OP \n"
            "   <eor>");
  // Rows 0 to 6 all lead to this one record, which spans four source lines, 3 to 6, the last
  // holding just its <eor>. Asking for it after the later record makes the panes go backwards
  // through the files.
  review_->ShowRecordOf(0);
  EXPECT_EQ(face_.panes.sourceCaption, "Source, lines 3 to 6");
  EXPECT_EQ(face_.panes.sourceText,
            "<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 <band:3>20M\n"
            "<mode:3>PSK <rst_sent:3>599 <rst_rcvd:3>599 <notes:13>Jan, Riverton\n"
            "<comment:32>14 070kHz QSL via QX5MG op QX9OP\n"
            "<eor>");
  // The written record shows where the rows came from: the comment gave up its frequency, QSL
  // route and operator call, leaving "op", and the notes were split into name and QTH.
  EXPECT_EQ(face_.panes.writtenText,
            "<call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830 \n"
            "   <band:3>20M <rst_sent:3>599 <rst_rcvd:3>599 <freq:6>14.070 \n"
            "   <qsl_via:5>QX5MG <operator:5>QX9OP <comment:2>op \n"
            "   <name:3>Jan <qth:8>Riverton <mode:5>PSK31 <eor>");
  review_->ShowRecordOf(std::nullopt);
  EXPECT_EQ(face_.panes.sourceCaption, "Source");
  EXPECT_EQ(face_.panes.writtenText, "");
  EXPECT_TRUE(dialogs_.messages.empty());
}

// The Written pane is never empty without a word: when what the run wrote cannot be read back
// as it was, the pane says why. On the disk, where a file can be cut short in place.
TEST(ReviewWrittenPane, SaysWhyItShowsNothing) {
  struct Row {
    const char* name;
    // Takes the output path after one record has been shown, and changes the disk under the open
    // review.
    std::function<void(const std::string& output)> after;  // done to the output after the run
    std::string written;                                   // "": the record as written
  };
  const Row rows[] = {
    {"as the run left it", [](const std::string&) {}, ""},
    {"moved away", [](const std::string& output) { fs::rename(output, output + ".moved"); },
     "Nothing to show: the output file is gone (moved or deleted since the run)."},
    {"moved away, another file in its place",
     [](const std::string& output) {
       // The renamed file is still the one the run wrote, but its old path now leads to a
       // different file. The pane must judge by the path, not only by the file it holds open.
       fs::rename(output, output + ".moved");
       WriteDiskFile(output, std::string(4096, 'x'));
     },
     "Nothing to show: the output file was replaced after the run."},
#if !defined(_WIN32)
    // Windows (Wine, and Windows before 10) neither deletes nor replaces the name of a file
    // that a program holds open until it is closed.
    {"deleted", [](const std::string& output) { fs::remove(output); },
     "Nothing to show: the output file is gone (moved or deleted since the run)."},
    {"replaced by another file",
     [](const std::string& output) {
       WriteDiskFile(output + ".new", std::string(4096, 'x'));
       // The rename puts the new file over the old name in one step, so the path is never missing
       // and the expected words are "replaced", not "gone".
       fs::rename(output + ".new", output);
     },
     "Nothing to show: the output file was replaced after the run."},
    // Never opened: a FIFO would wait there for a writer.
    {"replaced by a FIFO",
     [](const std::string& output) {
       fs::remove(output);
       // A failed assertion here leaves only the lambda; the row's remaining checks still run.
       ASSERT_EQ(::mkfifo(output.c_str(), 0600), 0);
     },
     "Nothing to show: the output file was replaced after the run."},
#endif
    {"cut short in place", [](const std::string& output) { fs::resize_file(output, 40); },
     "Nothing to show: the output file changed after the run (it is shorter than the run left "
     "it)."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new folder for each row, so files moved, replaced or cut by one row cannot affect the
    // next.
    const DiskFolder dir;
    WriteDiskFile(dir.Path("log.adi"), kSampleLog);
    ReviewRun run = Convert(RealFileSystem(), dir.Path("log.adi"));
    testing::FakeReviewFace face;
    testing::FakeDialogs dialogs;
    // The run is passed as a copy, because its output path is still needed below to damage the
    // file and to check the caption.
    ReviewBehaviour review(face, dialogs, RealFileSystem(), run);
    review.Start();
    // Once shown as written: the review holds the output open from then on.
    review.ShowRecordOf(7);
    ASSERT_EQ(face.panes.writtenText.find("<call:5>QX2AA"), 0u);
    row.after(run.outputPath);
    // Asks for the other record than the one already shown, so its text has to be fetched after
    // the change to the file.
    review.ShowRecordOf(0);
    if (row.written.empty()) {
      EXPECT_EQ(face.panes.writtenText.find("<call:5>QX4AB"), 0u);
    } else {
      EXPECT_EQ(face.panes.writtenText, row.written);
    }
    // The failure stays inside the Written text: the caption still names the output, the Source
    // pane works as before, and no dialog opens.
    EXPECT_EQ(face.panes.writtenCaption, "Written to " + run.outputPath);
    EXPECT_EQ(face.panes.sourceText.find("<call:5>QX4AB"), 0u);
    EXPECT_TRUE(dialogs.messages.empty());
  }
}

#if !defined(_WIN32)  // Windows has no FIFO in its folders
TEST(ReviewWrittenPane, NamesASourceGoneAndAFifoOutput) {
  const DiskFolder dir;
  const std::string source = dir.Path("log.adi");
  const std::string output = dir.Path("log_new.adi");
  WriteDiskFile(source, kSampleLog);
  ASSERT_EQ(::mkfifo(output.c_str(), 0600), 0);
  // With O_NONBLOCK, opening a FIFO for reading succeeds at once even without a writer. The run,
  // told not to wait for a reader, then finds one already there.
  const int reader = ::open(output.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const ReviewRun run = Convert(RealFileSystem(), source);
  ::close(reader);
  // The source is deleted after the run but before the review is built, so the review has no
  // earlier handle to read it through.
  fs::remove(source);
  testing::FakeReviewFace face;
  testing::FakeDialogs dialogs;
  ReviewBehaviour review(face, dialogs, RealFileSystem(), run);
  review.Start();
  // Never opened: a FIFO would wait there for a writer.
  review.ShowRecordOf(0);
  EXPECT_EQ(face.panes.writtenText,
            "Nothing to show: the output went into a FIFO or a device, which cannot be read back.");
  EXPECT_EQ(face.panes.sourceText, "cannot open " + source + ": No such file or directory");
}
#endif

TEST(ReviewCell, ShowsAValueOnOneLineAndCutsAHugeOne) {
  // One byte short of the 256 that a cell shows, so each row can place its last character exactly
  // on or across the limit.
  const std::string v255(255, 'v');
  struct Row {
    const char* name;
    std::string value;
    std::string shown;
  };
  // The limit counts bytes, and the length given after the ellipsis is that of the whole value. In
  // the two-byte character row, 255 + 2 + 1 makes 258 bytes; a cut at 256 would split the
  // character, so only 255 are kept.
  const Row rows[] = {
      {"as it is", "QX5MG", "QX5MG"},
      {"control bytes escaped", "a\x1b[2J\r\nb", "a\\x1b[2J\\x0d\\x0ab"},
      {"256 bytes whole", v255 + "w", v255 + "w"},
      {"257 bytes cut, with the length", v255 + "wx", v255 + "w\xe2\x80\xa6 (257 bytes)"},
      {"a character is not cut in two", v255 + "\xc3\xa9w", v255 + "\xe2\x80\xa6 (258 bytes)"},
      {"20 MB", std::string(20 << 20, 'v'),
       std::string(256, 'v') + "\xe2\x80\xa6 (20971520 bytes)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::FakeReviewFace face;
    testing::FakeDialogs dialogs;
    // The same text serves as the value and as the call, so one run checks that both columns
    // follow the same rules.
    ReviewBehaviour review(face, dialogs, RealFileSystem(),
                           RunOf({{Change::kCommentRewritten, row.value}}, row.value));
    review.Start();
    EXPECT_EQ(review.Cell(0, ReviewBehaviour::kValue), row.shown);
    EXPECT_EQ(review.Cell(0, ReviewBehaviour::kCall), row.shown);
  }
}

// A record of megabytes: its cell and its panes show the start of it, the filter and the copy
// all of it.
TEST_F(ReviewBehaviourTest, AHugeRecordShowsItsFirstMegabyte) {
  // The telling word stands after three megabytes of filler, beyond what either the cell or the
  // panes show. Finding it proves that the whole value was searched.
  const std::string comment = std::string(3 << 20, 'x') + " needle via QX5MG";
  const std::string line =
      "<call:5>QX4AB <comment:" + std::to_string(comment.size()) + ">" + comment + " <eor>";
  files_.AddFile(kLog, "<eoh>\r\n" + line + "\r\n");
  Open(Convert(files_, kLog));
  ASSERT_EQ(Column(ReviewBehaviour::kChange),
            (Texts{"added QSL_VIA", "added OPERATOR (default)", "rewrote COMMENT"}));
  // The QSL route is taken out of the comment, which leaves 3145728 filler bytes plus the 7 of "
  // needle": 3145735.
  EXPECT_EQ(review_->Cell(2, ReviewBehaviour::kValue),
            std::string(256, 'x') + "\xe2\x80\xa6 (3145735 bytes)");
  review_->ShowRecordOf(2);
  const auto note = [](std::size_t size) {
    return "\n\xe2\x80\xa6 (" + std::to_string(size) + " bytes: the first megabyte is shown)";
  };
  // The note gives the size of the whole record, not of the part shown, and comes on top of the
  // pane's limit.
  EXPECT_EQ(face_.panes.sourceText,
            line.substr(0, ReviewBehaviour::kPaneBytes) + note(line.size()));
  const std::string& written = face_.panes.writtenText;
  EXPECT_TRUE(written.starts_with("<call:5>QX4AB "));
  EXPECT_NE(written.find("\n\xe2\x80\xa6 ("), std::string::npos);
  EXPECT_TRUE(written.ends_with(" bytes: the first megabyte is shown)"));
  // The 60 bytes leave room for the note, which takes 49 with a seven-digit size.
  EXPECT_LE(written.size(), ReviewBehaviour::kPaneBytes + 60);
  EXPECT_EQ(written.find("needle"), std::string::npos);

  review_->Filter(0, "NEEDLE");
  EXPECT_EQ(review_->ShownCount(), 1u);
  SelectAll();
  review_->Copy();
  ASSERT_TRUE(face_.clipboard);
  // The record has no date or time, so those two fields stay empty between their commas and the
  // columns keep their places.
  EXPECT_EQ(*face_.clipboard, "/home/op/log.adi,2,QX4AB,,,rewrote COMMENT," +
                                  std::string(3 << 20, 'x') + " needle\r\n");
}

TEST_F(ReviewBehaviourTest, CopiesTheSelectedRowsInTheOrderShownAndSavesTheRowsShown) {
  review_->Filter(3, "");  // Operator
  review_->Sort(ReviewBehaviour::kLine, true);
  const std::string source = kLog;
  const std::string operatorRows =
      source + ",7,QX2AA,20040316,0900,added OPERATOR (default),QX7OP\r\n" + source +
      ",3,QX4AB,20040315,1830,added OPERATOR (from comment),QX9OP\r\n";

  face_.selection = {{1, 1}};
  review_->Copy();
  // Skips past the first CR LF of the expected text, which leaves only the second row.
  EXPECT_EQ(face_.clipboard, operatorRows.substr(operatorRows.find("\r\n") + 2));
  // Ranges in any order, overlapping, each row once and in the order shown.
  face_.selection = {{1, 1}, {0, 1}, {0, 0}};
  review_->Copy();
  EXPECT_EQ(face_.clipboard, operatorRows);
  // Nothing selected: the clipboard is left alone.
  face_.selection = {};
  face_.clipboard = "kept";
  review_->Copy();
  EXPECT_EQ(face_.clipboard, "kept");

  dialogs_.saveAnswer = "/home/op/changes.csv";
  // Nothing is selected at this point, yet both rows are saved: saving goes by the rows shown,
  // copying by the selection.
  review_->SaveAsCsv();
  ASSERT_EQ(dialogs_.saves.size(), 1u);
  const SaveFileRequest& request = dialogs_.saves[0];
  EXPECT_EQ(request.caption, "Save as CSV");
  // The proposed name comes from the output, not the source: log_new.adi gives log_new_changes.csv
  // in the same folder.
  EXPECT_EQ(request.fileName, "/home/op/log_new_changes.csv");
  EXPECT_EQ(request.suffix, "csv");
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0].caption, "CSV files (*.csv)");
  EXPECT_EQ(request.filters[0].patterns, "*.csv");
  EXPECT_EQ(files_.Contents("/home/op/changes.csv"),
            "source,line,call,qso_date,time_on,change,value\r\n" + operatorRows);
  EXPECT_TRUE(dialogs_.messages.empty());

  // Cancel writes nothing.
  dialogs_.saveAnswer.reset();
  // Known content is put at the path saved to before, so that a write after Cancel would show.
  files_.AddFile("/home/op/changes.csv", "mine");
  review_->SaveAsCsv();
  EXPECT_EQ(dialogs_.saves.size(), 2u);
  EXPECT_EQ(files_.Contents("/home/op/changes.csv"), "mine");
  EXPECT_TRUE(dialogs_.messages.empty());
}

// More rows than a clipboard takes well are offered Save as CSV instead.
TEST(ReviewCopy, OfMoreThanAHundredThousandRowsOffersSaveAsCsv) {
  struct Row {
    const char* name;
    std::size_t rows;
    bool saves;  // the offer taken
  };
  const Row rows[] = {
      {"100,000 rows are copied", 100'000, false},
      {"100,001 rows: the offer declined", 100'001, false},
      {"100,001 rows: the offer taken", 100'001, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::MemoryFileSystem files;
    files.AddFolder("/home/op");
    testing::FakeReviewFace face;
    testing::FakeDialogs dialogs;
    dialogs.takeAction = row.saves;
    dialogs.saveAnswer = "/home/op/all.csv";
    // One record with this many equal changes gives as many rows, all of the same length, which
    // lets the sizes below be worked out by multiplying.
    const std::vector<RecordChange> changes(row.rows, {Change::kModeChanged, "PSK -> PSK31"});
    ReviewBehaviour review(face, dialogs, files, RunOf(changes));
    review.Start();
    face.selection = {{0, row.rows - 1}};
    review.Copy();
    const std::string line = "/home/op/log.adi,1,QX1AB,20040315,1830,changed MODE,PSK -> PSK31\r\n";
    // The limit itself is still copied: 100,000 rows go to the clipboard, and one more brings the
    // offer.
    if (row.rows <= ReviewBehaviour::kLargestCopy) {
      EXPECT_TRUE(dialogs.messages.empty());
      ASSERT_TRUE(face.clipboard);
      EXPECT_EQ(face.clipboard->size(), row.rows * line.size());
      EXPECT_TRUE(face.clipboard->ends_with("\n" + line));
      continue;
    }
    // Above the limit nothing is copied, not even a first part, whether or not the offer is taken.
    EXPECT_FALSE(face.clipboard);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Information");
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(dialogs.messages[0].text,
              "100001 changes are selected, more than the clipboard takes well: save them as a "
              "CSV file instead.");
    EXPECT_EQ(dialogs.messages[0].action, "Save as CSV...");
    EXPECT_EQ(dialogs.saves.size(), row.saves ? 1u : 0u);
    const auto saved = files.Contents("/home/op/all.csv");
    ASSERT_EQ(saved.has_value(), row.saves);
    if (saved) {
      // The 2 is the CR LF after the header. Taking the offer saves all the rows, not just the
      // first 100,000.
      EXPECT_EQ(saved->size(), kChangeReportHeader.size() + 2 + row.rows * line.size());
      EXPECT_TRUE(saved->starts_with(std::string(kChangeReportHeader) + "\r\n" + line));
    }
  }
}

TEST_F(ReviewBehaviourTest, NeverSavesOverTheLogOrItsConversion) {
  // Copies of both files are taken before the attempts, to compare byte for byte at the end.
  const std::string log = *files_.Contents(kLog);
  const std::string converted = *files_.Contents(kOutput);
  // The message calls the refused file "the source" in both cases, also when it is the conversion.
  for (const char* path : {kLog, kOutput}) {
    dialogs_.saveAnswer = path;
    review_->SaveAsCsv();
  }
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  for (const Message& m : dialogs_.messages) {
    EXPECT_EQ(m.caption, "QSOMEND");
    EXPECT_EQ(m.icon, MessageIcon::Error);
  }
  EXPECT_EQ(dialogs_.messages[0].text,
            "cannot write /home/op/log.adi: it is the same file as the source /home/op/log.adi.");
  EXPECT_EQ(dialogs_.messages[1].text,
            "cannot write /home/op/log_new.adi: it is the same file as the source "
            "/home/op/log_new.adi.");
  EXPECT_EQ(files_.Contents(kLog), log);
  EXPECT_EQ(files_.Contents(kOutput), converted);
}

// Sorting, filtering, copying and saving millions of rows take seconds: the face shows a busy
// cursor meanwhile, and a normal one after.
TEST_F(ReviewBehaviourTest, ShowsItIsBusyWhileItWorksOnTheRows) {
  dialogs_.saveAnswer = "/home/op/changes.csv";
  bool busyWhileSaving = false;
  // The busy state is noted at each write to the file system, since after SaveAsCsv returns the
  // cursor is normal again and could no longer tell.
  files_.SetWatch([&](testing::FileStep step, const std::string&) {
    if (step == testing::FileStep::kWrite) busyWhileSaving = face_.busyNow;
  });
  // Selected before the steps run, so the copy has rows to work on. The sort and the filter for
  // "qx" keep all eight rows, so the range stays valid.
  SelectAll();
  const std::function<void()> steps[] = {
      [this] { review_->Sort(ReviewBehaviour::kValue, false); },
      [this] { review_->Filter(0, "qx"); },
      [this] { review_->Copy(); },
      [this] { review_->SaveAsCsv(); },
  };
  for (const auto& step : steps) {
    const int before = face_.busyTimes;
    step();
    // Each step turns the busy state on once, not once per row or per stage.
    EXPECT_EQ(face_.busyTimes, before + 1);
    EXPECT_FALSE(face_.busyNow);
  }
  EXPECT_TRUE(face_.busyWhenShown);
  EXPECT_TRUE(busyWhileSaving);
}

}  // namespace
}  // namespace qsomend
