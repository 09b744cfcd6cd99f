// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/transforms.h"

namespace qsomend {
namespace {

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
    Conversion conversion;
    conversion.RecordText = Record(row.before);
    ProcessMode(conversion);
    EXPECT_EQ(conversion.RecordText.Text(), row.after);
  }
}

}  // namespace
}  // namespace qsomend
