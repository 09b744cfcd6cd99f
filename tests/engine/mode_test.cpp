// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/transforms.h"

namespace qsomend {
namespace {

// The first mode field is changed only when its whole value is PSK or PSK3 in either case; PSK63
// and BPSK stay. The field is cut out and a new one goes directly in front of "<eor>". The spaces
// on both sides of the old field remain, hence the doubled space in the results, and none is added
// where "N" touches the end tag. A field with a type indicator is left alone.
TEST(Mode, PskAndPsk3BecomePsk31) {
  struct Row {
    const char* before;
    const char* after;
  } rows[] = {
      {" <call:5>QX2AA <band:3>20M <mode:3>PSK <rst_sent:3>599 <eor>",
       " <call:5>QX2AA <band:3>20M  <rst_sent:3>599 <mode:5>PSK31 <eor>"},
      {" <MODE:4>psk3 <eor>", "  <mode:5>PSK31 <eor>"},
      {" <call:5>QX2AA <mode:3>PSK <qsl_rcvd:1>N<eor>",
       " <call:5>QX2AA  <qsl_rcvd:1>N<mode:5>PSK31 <eor>"},
      {" <mode:5>PSK31 <eor>", " <mode:5>PSK31 <eor>"},
      {" <mode:5>PSK63 <eor>", " <mode:5>PSK63 <eor>"},
      {" <mode:4>BPSK <eor>", " <mode:4>BPSK <eor>"},
      {" <mode:3>SSB <mode:3>PSK <eor>", " <mode:3>SSB <mode:3>PSK <eor>"},
      {" <mode:10>PSKPSKPSKP <eor>", " <mode:10>PSKPSKPSKP <eor>"},
      {" <mode:3:S>PSK <eor>", " <mode:3:S>PSK <eor>"},
      {" <call:5>QX2AA <eor>", " <call:5>QX2AA <eor>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.before);
    // A new Conversion for each row, because a reused one carries values from one record to the
    // next, as it does with the band text.
    Conversion conversion;
    conversion.RecordText = Record(row.before);
    ProcessMode(conversion);
    EXPECT_EQ(conversion.RecordText.Text(), row.after);
  }
}

// A record that has a submode says with it what its mode is: its mode stays as it stands, in
// both forms, and nothing is counted or noted.
TEST(Mode, ARecordWithASubmodeKeepsItsMode) {
  struct Row {
    const char* name;
    const char* before;
    ModeForm form;
  } rows[] = {
      {"PSK63 stays PSK", " <mode:3>PSK <submode:5>PSK63 <eor>", ModeForm::kPsk31},
      {"submode first, PSK3", " <SUBMODE:5>PSK63 <MODE:4>psk3 <eor>", ModeForm::kPsk31},
      {"an ADIF 3 output converted again", " <mode:3>PSK <submode:5>PSK31 <eor>", ModeForm::kPsk31},
      {"ADIF 3 form, PSK", " <mode:3>PSK <submode:6>QPSK31 <eor>", ModeForm::kAdif3},
      {"ADIF 3 form, PSK3", " <mode:4>PSK3 <submode:5>PSK63 <eor>", ModeForm::kAdif3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Conversion conversion;
    // Switched on so that the check for empty Changes below has something to rule out.
    conversion.NoteChanges = true;
    conversion.RecordText = Record(row.before);
    ProcessMode(conversion, row.form);
    EXPECT_EQ(conversion.RecordText.Text(), row.before);
    EXPECT_EQ(conversion.Counts.modes, 0U);
    EXPECT_TRUE(conversion.Changes.empty());
  }
  // Without a submode nothing changes: PSK still becomes PSK31.
  Conversion conversion;
  // In this form the mode keeps PSK and the submode names PSK31. The two leading spaces in the
  // result show that the old mode field was cut and written anew. Two fields are written, yet they
  // count as one changed mode.
  conversion.RecordText = Record(" <mode:3>PSK <eor>");
  ProcessMode(conversion, ModeForm::kAdif3);
  EXPECT_EQ(conversion.RecordText.Text(), "  <mode:3>PSK <submode:5>PSK31 <eor>");
  EXPECT_EQ(conversion.Counts.modes, 1U);
}

}  // namespace
}  // namespace qsomend
