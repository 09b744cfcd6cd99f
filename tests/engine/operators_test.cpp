// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/transforms.h"

namespace qsomend {
namespace {

// The default operator is also one of the listed calls. That overlap matters: while the default is
// in use, finding it in the comment neither cuts it out nor adds a field for it at that point.
OperatorSettings Settings(bool useField = true, bool useDefault = true) {
  OperatorSettings settings;
  settings.UseOperatorField = useField;
  settings.UseDefaultOperator = useDefault;
  settings.Operators = {"QK1BC", "QN2YZ"};
  settings.DefaultOperator = "QN2YZ";
  return settings;
}

// One case: the state before the step, then the comment that is left and the fields that are
// added. Comments end in blanks as the stage passes them, and a single space stands for no
// comment.
struct Row {
  const char* name;
  OperatorSettings settings;
  const char* record;   // before the step, without the end tag
  const char* comment;  // CommentText as the stage hands it over
  const char* left;
  const char* fields;
};

void Check(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Conversion conversion;
    conversion.RecordText = Record(std::string(row.record) + "<eor>");
    conversion.CommentText = row.comment;
    AddOperatorFields(conversion, row.settings);
    EXPECT_EQ(conversion.CommentText, row.left);
    // The end tag is kept out of the record column so that the expected text can be put together
    // here: the old record unchanged, then the new fields, then "<eor>".
    EXPECT_EQ(conversion.RecordText.Text(), std::string(row.record) + row.fields + "<eor>");
  }
}

// A listed call is cut from the comment and becomes a field; what surrounds it stays. Only the
// byte after the call is checked, so "DQK1BC" yields QK1BC and leaves "D", while "QK1BCD" and
// "QK1BC/" do not match. The default is added only when no other call was found and the record has
// nothing that starts like an operator field.
TEST(Operators, WorkedExamples) {
  Check({
      {"one call", Settings(), " ", "op QK1BC  ", "op   ", "<operator:5>QK1BC "},
      {"comma stays", Settings(), " ", "ops QK1BC,QN2YZ  ", "ops ,QN2YZ  ", "<operator:5>QK1BC "},
      {"both without default", Settings(true, false), " ", "ops QK1BC,QN2YZ  ", "ops ,  ",
       "<operator:5>QK1BC <operator:5>QN2YZ "},
      {"slash follows", Settings(), " ", "ops QK1BC/QN2YZ  ", "ops QK1BC/QN2YZ  ",
       "<operator:5>QN2YZ "},
      {"default only in the comment", Settings(), " ", "QN2YZ  ", "QN2YZ  ", "<operator:5>QN2YZ "},
      {"no listed call", Settings(), " ", "tnx  ", "tnx  ", "<operator:5>QN2YZ "},
      {"no default wanted", Settings(true, false), " ", "tnx  ", "tnx  ", ""},
      {"no comment", Settings(), " ", " ", " ", "<operator:5>QN2YZ "},
      {"end of a longer call", Settings(), " ", "DQK1BC  ", "D  ", "<operator:5>QK1BC "},
      {"start of a longer word", Settings(), " ", "QK1BCD  ", "QK1BCD  ", "<operator:5>QN2YZ "},
      {"case matters", Settings(), " ", "qk1bc  ", "qk1bc  ", "<operator:5>QN2YZ "},
      {"existing operator field", Settings(), " <operator:5>QX1AA ", "tnx  ", "tnx  ", ""},
      {"existing field, no comment: no second operator", Settings(), " <OPERATOR:5>QX1AA ", " ",
       " ", ""},
      {"existing field, a listed call stays in the comment", Settings(), " <operator:5>QX1AA ",
       "op QK1BC  ", "op QK1BC  ", ""},
      {"a field that only starts like it: the list is searched, no default after it", Settings(),
       " <operators:1>x ", "op QK1BC  ", "op   ", "<operator:5>QK1BC "},
      {"a field that only starts like it, nothing found: no default", Settings(),
       " <operators:1>x ", "tnx  ", "tnx  ", ""},
      {"switch off", Settings(false), " ", "op QK1BC  ", "op QK1BC  ", ""},
      {"pipe separator", Settings(), " ", "QK1BC|x  ", "|x  ", "<operator:5>QK1BC "},
      {"only the first occurrence is examined", Settings(), " ", "QK1BCD QK1BC  ", "QK1BCD QK1BC  ",
       "<operator:5>QN2YZ "},
  });
}

TEST(Operators, ListOrderAndRepeatedCalls) {
  // The default is off in these settings, so each field in the results comes from a call found in
  // the comment.
  OperatorSettings prefix = Settings(true, false);
  prefix.Operators = {"QK1B", "QK1BC"};
  OperatorSettings twice = Settings(true, false);
  twice.Operators = {"QK1BC", "QK1BC"};
  // Each list entry takes at most one occurrence, in list order. In "QK1BC" the entry QK1B is
  // followed by "C" and fails, which leaves the text whole for the entry QK1BC. A call listed
  // twice is looked for again in what the first cut left, so it can give two fields.
  Check({
      {"a listed call that begins another", prefix, " ", "QK1BC  ", "  ", "<operator:5>QK1BC "},
      {"both named", prefix, " ", "QK1B QK1BC  ", "   ", "<operator:4>QK1B <operator:5>QK1BC "},
      {"named once, listed twice", twice, " ", "QK1BC QK1BC  ", "   ",
       "<operator:5>QK1BC <operator:5>QK1BC "},
      {"named twice, listed once", Settings(true, false), " ", "QK1BC QK1BC  ", " QK1BC  ",
       "<operator:5>QK1BC "},
  });
}

}  // namespace
}  // namespace qsomend
