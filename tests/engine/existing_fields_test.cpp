// SPDX-License-Identifier: GPL-3.0-or-later
// A step never adds a field the record already has: the frequency, manager or calls stay in
// the comment, and notes stay whole beside a name or a QTH.
#include <gtest/gtest.h>

#include "engine/transforms.h"

namespace qsomend {
namespace {

// Sends each record through the comment, notes and mode steps in turn and compares the text left
// after all three. The steps share one Conversion, each working on the record text the one before
// it left. Tags count as present in any letter case, such as FREQ or Operator, but not when they
// lie inside another field's value.
TEST(ExistingFields, NoStepAddsAFieldTheRecordHas) {
  OperatorSettings settings;
  settings.Operators = {"QX7OP", "QX9OP"};
  settings.DefaultOperator = "QX7OP";
  // In the first row FREQ exists, so 14.070 stays in the comment; the manager moves to qsl_via, no
  // listed call is found, so QX7OP is added, and the 20-character comment shrinks to 6.
  struct Row {
    const char* name;
    const char* before;
    const char* after;
  } rows[] = {
      {"frequency: the comment keeps its frequency",
       " <band:3>20M <FREQ:6>14.025 <comment:20>14.070 QSL via QX5MG <eor>",
       " <band:3>20M <FREQ:6>14.025  <qsl_via:5>QX5MG <operator:5>QX7OP <comment:6>14.070 <eor>"},
      {"frequency: freq= still goes", " <band:3>20M <freq:6>14.025 <comment:11>freq=14.025 <eor>",
       " <band:3>20M <freq:6>14.025  <operator:5>QX7OP <comment:6>14.025 <eor>"},
      {"frequency tag inside a value is no field",
       " <band:3>20M <app_x_memo:15><freq:6>14.025 <comment:6>14.070 <eor>",
       " <band:3>20M <app_x_memo:15><freq:6>14.025  <freq:6>14.070 <operator:5>QX7OP <eor>"},
      {"QSL manager: via, v. and QSL stay in the comment",
       " <qsl_via:5>QX5MG <comment:20>QSL via QX1AB v.QX2C <eor>",
       " <qsl_via:5>QX5MG  <operator:5>QX7OP <comment:20>QSL via QX1AB v.QX2C <eor>"},
      {"operator, no comment: no default operator", " <operator:5>QX1AA <eor>",
       " <operator:5>QX1AA <eor>"},
      {"operator: a listed call stays in the comment",
       " <Operator:5>QX1AA <comment:8>op QX9OP <eor>",
       " <Operator:5>QX1AA  <comment:8>op QX9OP <eor>"},
      {"name: the notes stay", " <name:3>Ann <notes:13>Tom, Riverton <eor>",
       " <name:3>Ann <notes:13>Tom, Riverton <operator:5>QX7OP <eor>"},
      {"qth: the notes stay", " <QTH:8>Riverton <notes:3>Tom <mode:3>PSK <eor>",
       " <QTH:8>Riverton <notes:3>Tom  <operator:5>QX7OP <mode:5>PSK31 <eor>"},
      {"each step on its own: a frequency field does not stop the others",
       " <band:3>20M <freq:6>14.025 <comment:17>v.QX5MG op QX9OP <notes:3>Tom <eor>",
       " <band:3>20M <freq:6>14.025  <qsl_via:5>QX5MG <operator:5>QX9OP <comment:2>op "
       "<name:3>Tom <eor>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // New for each row, so no band text carries over.
    Conversion conversion;
    conversion.RecordText = Record(row.before);
    // The order shows in the expected texts: new fields go before <eor>, so operator comes ahead
    // of name and mode.
    ProcessComment(conversion, settings);
    ProcessNotes(conversion);
    ProcessMode(conversion);
    EXPECT_EQ(conversion.RecordText.Text(), row.after);
  }
}

}  // namespace
}  // namespace qsomend
