// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/change_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/memory_file_system.h"

namespace qsomend {
namespace {

using testing::MemoryFileSystem;

constexpr char kPath[] = "/logs/report.csv";
const std::string kHeader = std::string(kChangeReportHeader) + "\r\n";

// Each source in turn: its name, the comments its records got, and how its conversion ended.
struct Source {
  std::string name;
  std::vector<std::string> comments;
  enum class End { kConverted, kFailed, kRefused } end = End::kConverted;
};

std::string Report(const std::vector<Source>& sources, bool onTerminal,
                   std::size_t heldBytes = ChangeReport::kHeldBytes) {
  MemoryFileSystem files;
  files.AddFolder("/logs");
  ChangeReport report(files.CreateOutput(kPath, {}), onTerminal, heldBytes);
  for (const Source& source : sources) {
    report.StartSource(source.name);
    std::int64_t line = 2;
    for (const std::string& comment : source.comments) {
      const std::vector<RecordChange> changes = {{Change::kCommentRewritten, comment}};
      report.RecordChanged({line++, "QX1AA", "20040315", "1830", changes});
    }
    switch (source.end) {
      case Source::End::kConverted:
        report.SourceConverted();
        break;
      case Source::End::kFailed:
        report.SourceFailed("cannot write b_new.adi: No space left on device");
        break;
      case Source::End::kRefused:
        report.SourceRefused("Source file not exists!");
        break;
    }
  }
  report.Finish();
  EXPECT_EQ(report.NewFailure(), "");
  return files.Contents(kPath).value_or("<none>");
}

// A failed conversion wrote no output: none of its rows stay, its failure row does.
TEST(ChangeReport, AFailedSourceHasItsFailureRowAlone) {
  EXPECT_EQ(
      Report({{"a.adi", {"op"}},
              {"b.adi", {"tnx", "73"}, Source::End::kFailed},
              {"c.adi", {}, Source::End::kRefused},
              {"d.adi", {"cq"}}},
             false),
      kHeader +
          "a.adi,2,QX1AA,20040315,1830,rewrote COMMENT,op\r\n"
          "b.adi,,,,,\"conversion failed, no output written\",cannot write b_new.adi: No space "
          "left on device\r\n"
          "c.adi,,,,,Source file not exists!,\r\n"
          "d.adi,2,QX1AA,20040315,1830,rewrote COMMENT,cq\r\n");
}

// Memory stays bounded: rows past the held bytes go out as they come, and a failure of that
// conversion follows them.
TEST(ChangeReport, RowsPastTheHeldBytesGoOutAsTheyCome) {
  const std::string row = "a.adi,2,QX1AA,20040315,1830,rewrote COMMENT,op\r\n";
  EXPECT_EQ(
      Report({{"a.adi", {"op", "tnx"}, Source::End::kFailed}}, false, row.size() + 10),
      kHeader + row +
          "a.adi,3,QX1AA,20040315,1830,rewrote COMMENT,tnx\r\n"
          "a.adi,,,,,\"conversion failed, no output written\",cannot write b_new.adi: No space "
          "left on device\r\n");
}

// On a terminal a comment's bytes would steer it: they are shown escaped, as names are. In a
// file every byte is kept.
TEST(ChangeReport, EscapesRowsForATerminalOnly) {
  const std::string comment =
      "a\x1b]0;title\x07\r\nb \x9b"
      "2J \xc3\xa9";
  EXPECT_EQ(Report({{"log\x1b.adi", {comment}}}, true),
            kHeader +
                "log\\x1b.adi,2,QX1AA,20040315,1830,rewrote COMMENT,\"a\\x1b]0;title\\x07\\x0d"
                "\\x0ab \\x9b2J \xc3\xa9\"\r\n");
  EXPECT_EQ(Report({{"log\x1b.adi", {comment}}}, false),
            kHeader + "log\x1b.adi,2,QX1AA,20040315,1830,rewrote COMMENT,\"" + comment + "\"\r\n");
}

}  // namespace
}  // namespace qsomend
