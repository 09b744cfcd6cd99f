// SPDX-License-Identifier: GPL-3.0-or-later
// Lengths a step cannot use (refused by the number conversion, or negative): the step leaves
// the field as it stands, as if the record had none, notes where it stands, and goes on.
#include <gtest/gtest.h>

#include "engine/transforms.h"
#include "tests/engine/expect_error.h"

namespace qsomend {
namespace {

// Runs single records through the comment, notes and mode steps and checks what happens to fields
// whose length cannot be used. Each table row gives the record and the band in force before and
// after, plus the fields expected to be reported. The three steps share one Conversion: they
// rewrite its RecordText, may update BandText, and add to Counts and Unusable. A reported field
// keeps its bytes, while the rest of the record is still converted, which is why an operator field
// appears in the results.
struct Left {
  const char* name;
  // Runs from the tag's colon to the next ">", so "<comment:100x <eor>" yields "100x <eor". Text
  // longer than 20 bytes is cut there and gets "...".
  std::string length;  // as the list shows it
  std::string tag;     // where it stands in the record text before
};

struct Row {
  const char* name;
  const char* bandBefore;
  // A std::string and not a const char*, because one row has a NUL byte inside its length, where a
  // C string would end.
  std::string before;
  std::string after;
  const char* bandAfter;
  // This follows the calls, not the record: in the row with several fields the mode tag stands
  // first but is reported last, after band, comment and notes.
  std::vector<Left> left;  // in the order the steps meet them
};

TEST(UnusableLengths, TheFieldStaysAsItStandsAndTheRecordIsConverted) {
  OperatorSettings settings;
  // The listed operator differs from the default so that the output shows which was used. In the
  // first row the comment names QX9OP, yet QX7OP is added, because a comment without a usable
  // length is not searched.
  settings.Operators = {"QX9OP"};
  settings.DefaultOperator = "QX7OP";
  // A length can be a valid number and still be unusable: "<mode:10>" is left alone although it is
  // plain decimal. The row with nothing to report has a 13-byte value that is exactly
  // "<comment:5:S>", so that text is skipped as data and the real comment after it is converted.
  const std::vector<Row> rows = {
      {"type indicator after a one-digit comment length: no comment, default operator",
       "",
       " <call:5>QX2AA <band:3>40M <comment:5:S>7.025 QX9OP <eor>",
       " <call:5>QX2AA <band:3>40M <comment:5:S>7.025 QX9OP <operator:5>QX7OP <eor>",
       "40",
       {{"comment", "5:S", "<comment:"}}},
      {"negative comment length: the tag is not cut apart",
       "40",
       " <call:5>QX2AA <comment:-5>7.025 tnx <eor>",
       " <call:5>QX2AA <comment:-5>7.025 tnx <operator:5>QX7OP <eor>",
       "40",
       {{"comment", "-5", "<comment:"}}},
      {"hex prefix alone",
       "",
       " <comment:0x5>hello <eor>",
       " <comment:0x5>hello <operator:5>QX7OP <eor>",
       "",
       {{"comment", "0x5", "<comment:"}}},
      {"empty band length: the band in force stays",
       "20",
       " <band:>40M <comment:6>14.025 <eor>",
       " <band:>40M  <freq:6>14.025 <operator:5>QX7OP <eor>",
       "20",
       {{"band", "", "<band:"}}},
      {"mode length that is no digit",
       "",
       " <mode:x>PSK <eor>",
       " <mode:x>PSK <operator:5>QX7OP <eor>",
       "",
       {{"mode", "x", "<mode:"}}},
      {"negative notes length",
       "",
       " <notes:-2>Tom <eor>",
       " <notes:-2>Tom <operator:5>QX7OP <eor>",
       "",
       {{"notes", "-2", "<notes:"}}},
      {"type indicator after a one-digit notes length",
       "",
       " <notes:5:s>Tom x <eor>",
       " <notes:5:s>Tom x <operator:5>QX7OP <eor>",
       "",
       {{"notes", "5:s", "<notes:"}}},
      {"type indicator after two digits",
       "",
       " <comment:12:S>hello world! <eor>",
       " <comment:12:S>hello world! <operator:5>QX7OP <eor>",
       "",
       {{"comment", "12:S", "<comment:"}}},
      {"long length text: 20 bytes shown",
       "",
       " <comment:123456789012345678901234 <eor>",
       " <comment:123456789012345678901234 <operator:5>QX7OP <eor>",
       "",
       {{"comment", "12345678901234567890...", "<comment:"}}},
      {"control bytes shown as \\xHH",
       "",
       std::string(" <notes:\x01\0\x7f>ab <eor>", 21),
       std::string(" <notes:\x01\0\x7f>ab <operator:5>QX7OP <eor>", 39),
       "",
       {{"notes", "\\x01\\x00\\x7f", "<notes:"}}},
      {"several in one record, each step its own",
       "",
       " <mode:x>PSK <notes:-2> <band:> <comment:5:S>abcde <eor>",
       " <mode:x>PSK <notes:-2> <band:> <comment:5:S>abcde <operator:5>QX7OP <eor>",
       "",
       {{"band", "", "<band:"},
        {"comment", "5:S", "<comment:"},
        {"notes", "-2", "<notes:"},
        {"mode", "x", "<mode:"}}},
      {"type indicator after a band length: the band in force stays",
       "20",
       " <band:3:S>40M <comment:6>14.025 <eor>",
       " <band:3:S>40M  <freq:6>14.025 <operator:5>QX7OP <eor>",
       "20",
       {{"band", "3:S", "<band:"}}},
      {"band length with an empty type indicator",
       "20",
       " <band:5:>160M <eor>",
       " <band:5:>160M <operator:5>QX7OP <eor>",
       "20",
       {{"band", "5:", "<band:"}}},
      {"type indicator after a mode length",
       "",
       " <mode:3:S>PSK <eor>",
       " <mode:3:S>PSK <operator:5>QX7OP <eor>",
       "",
       {{"mode", "3:S", "<mode:"}}},
      {"two-digit mode length: one digit is not the whole length",
       "",
       " <mode:10>PSKPSKPSKP <eor>",
       " <mode:10>PSKPSKPSKP <operator:5>QX7OP <eor>",
       "",
       {{"mode", "10", "<mode:"}}},
      {"three-digit comment length followed by neither > nor :",
       "",
       " <comment:100x <eor>",
       " <comment:100x <operator:5>QX7OP <eor>",
       "",
       {{"comment", "100x <eor", "<comment:"}}},
      {"three-digit notes length followed by neither > nor :",
       "",
       " <notes:123x>Tom <eor>",
       " <notes:123x>Tom <operator:5>QX7OP <eor>",
       "",
       {{"notes", "123x", "<notes:"}}},
      {"a tag inside a declared value is no field: the comment after it is converted",
       "",
       " <app_x_memo:13><comment:5:S> <comment:2>hi <eor>",
       " <app_x_memo:13><comment:5:S>  <operator:5>QX7OP <comment:2>hi <eor>",
       "",
       {}},
      {"notes after a comment that was cut out: the place is the one it came with",
       "",
       " <comment:5>hello <notes:-2>x <eor>",
       "  <notes:-2>x <operator:5>QX7OP <comment:5>hello <eor>",
       "",
       {{"notes", "-2", "<notes:"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Conversion conversion;
    // Set before the steps run, to show whether they replace it: "<band:3>40M" turns "" into "40",
    // while an unusable band length leaves "20" in force.
    conversion.BandText = row.bandBefore;
    conversion.RecordText = Record(row.before);
    // All three steps run inside one call, so a number conversion error that escapes from any of
    // them fails the row.
    EXPECT_EQ(testing::ErrorOf([&] {
                ProcessComment(conversion, settings);
                ProcessNotes(conversion);
                ProcessMode(conversion);
              }),
              testing::kNoError);
    EXPECT_EQ(conversion.RecordText.Text(), row.after);
    EXPECT_EQ(conversion.BandText, row.bandAfter);
    EXPECT_EQ(conversion.Counts.unusableLengths, row.left.size());
    // This must stop the test on a mismatch, since the loop below indexes Unusable by the expected
    // count.
    ASSERT_EQ(conversion.Unusable.size(), row.left.size());
    for (std::size_t i = 0; i < row.left.size(); ++i) {
      EXPECT_EQ(conversion.Unusable[i].line, 1);
      EXPECT_EQ(conversion.Unusable[i].description,
                std::string(row.left[i].name) + " length '" + row.left[i].length + "'");
      // The place is a zero-based offset into the record as it came, not as rewritten. In the last
      // row the notes tag starts at 18; once the comment ahead of it has been cut out it stands at
      // 2, but 18 is still expected.
      EXPECT_EQ(conversion.Unusable[i].at, row.before.find(row.left[i].tag));
    }
  }
}

}  // namespace
}  // namespace qsomend
