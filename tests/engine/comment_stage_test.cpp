// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/transforms.h"
#include "tests/engine/expect_error.h"

namespace qsomend {
namespace {

// Feeds single records to ProcessComment and compares the whole record text afterwards, along with
// the band text that passes from one record to the next. The operator field is switched off
// throughout, so the expected texts show only what happens to frequency, comment and band. A table
// covers the ordinary forms, and a separate test covers a band that cannot be read as a number.
OperatorSettings NoOperators() {
  OperatorSettings settings;
  settings.UseOperatorField = false;
  return settings;
}

// The comment is taken out and put back before <eor> with a new length, which leaves two spaces
// where it stood. In the first row "QRG 14.025 tnx" loses its frequency and becomes "QRG  tnx", 8
// characters. The band text is the field's value without its last character: 20M gives 20, 70CM
// gives 70C. An empty band field clears it, while a record without one keeps the earlier text.
TEST(CommentStage, WorkedExamples) {
  struct Row {
    const char* name;
    const char* bandBefore;
    const char* before;
    const char* after;
    const char* bandAfter;
  } rows[] = {
      {"frequency and trimmed comment", "",
       " <call:5>QX2AA <band:3>20M <comment:14>QRG 14.025 tnx <eor>",
       " <call:5>QX2AA <band:3>20M  <freq:6>14.025 <comment:8>QRG  tnx <eor>", "20"},
      {"no comment", "", " <call:5>QX2AA <band:3>20M <eor>", " <call:5>QX2AA <band:3>20M <eor>",
       "20"},
      {"band carried from the record before", "40", " <call:5>QX2AA <comment:3>tnx <eor>",
       " <call:5>QX2AA  <comment:3>tnx <eor>", "40"},
      {"empty comment is cut out", "", " <call:5>QX2AA <band:3>20M <comment:0> <eor>",
       " <call:5>QX2AA <band:3>20M  <eor>", "20"},
      {"spaces only", "", " <comment:3>    <eor>", "  <eor>", ""},
      {"trimmed ends, inner spaces stay", "", " <comment:11>  tnx  73  <eor>",
       " <comment:7>tnx  73 <eor>", ""},
      {"no-break space at the end stays", "", " <comment:4>tnx\xa0 <eor>",
       "  <comment:4>tnx\xa0 <eor>", ""},
      {"freq= goes once", "", " <comment:13>freq=x freq=y <eor>", "  <comment:8>x freq=y <eor>",
       ""},
      {"Freq= in any case", "", " <comment:6>Freq=? <eor>", "  <comment:1>? <eor>", ""},
      {"two-digit comment read whole", "", " <comment:10>0123456789 <eor>",
       "  <comment:10>0123456789 <eor>", ""},
      {"second comment stays", "", " <comment:1>a <comment:1>b <eor>",
       "  <comment:1>b <comment:1>a <eor>", ""},
      {"band values", "", " <band:4>160M <eor>", " <band:4>160M <eor>", "160"},
      {"70 cm", "", " <band:4>70CM <eor>", " <band:4>70CM <eor>", "70C"},
      {"lower case band", "", " <band:3>20m <eor>", " <band:3>20m <eor>", "20"},
      {"empty band", "20", " <band:0> <eor>", " <band:0> <eor>", ""},
      {"three-digit comment", "",
       " <comment:100>"
       "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890"
       "123456789 <eor>",
       "  "
       "<comment:100>"
       "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890"
       "123456789 <eor>",
       ""},
      {"type indicator after two digits stays put", "", " <comment:10:S>0123456789 <eor>",
       " <comment:10:S>0123456789 <eor>", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Conversion conversion;
    // Stands for the band left by the record before.
    conversion.BandText = row.bandBefore;
    conversion.RecordText = Record(row.before);
    ProcessComment(conversion, NoOperators());
    EXPECT_EQ(conversion.RecordText.Text(), row.after);
    EXPECT_EQ(conversion.BandText, row.bandAfter);
  }
}

// The kHz form reads the band as a number; a band that is none gives no frequency and no
// error.
TEST(CommentStage, KhzOnABandThatIsNoNumber) {
  Conversion conversion;
  conversion.RecordText = Record(" <band:4>70CM <comment:3>khz <eor>");
  EXPECT_EQ(testing::ErrorOf([&] { ProcessComment(conversion, NoOperators()); }),
            testing::kNoError);
  // The comment was still taken out and put back, so the step ran to its end.
  EXPECT_EQ(conversion.RecordText.Text(), " <band:4>70CM  <comment:3>khz <eor>");
}

}  // namespace
}  // namespace qsomend
