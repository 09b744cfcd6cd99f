// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/transforms.h"

namespace qsomend {
namespace {

struct Row {
  const char* comment;  // value; the stage's space follows
  const char* left;     // CommentText afterwards
  const char* field;    // appended field text, or empty
};

template <std::size_t N>
void ExpectRows(const Row (&rows)[N]) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    Conversion conversion;
    conversion.RecordText = Record(" <call:5>QX2AA <eor>");
    conversion.CommentText = std::string(row.comment) + " ";
    ExtractQslManager(conversion);
    EXPECT_EQ(conversion.CommentText, row.left);
    EXPECT_EQ(conversion.RecordText.Text(), " <call:5>QX2AA " + std::string(row.field) + "<eor>");
  }
}

TEST(QslManager, WorkedExamples) {
  const Row rows[] = {
      {"QSL via QW1BC", " ", "<qsl_via:5>QW1BC "},
      {"v.QE5XYZ tnx", " tnx ", "<qsl_via:6>QE5XYZ "},
      {"QSL V.qk1abc", " ", "<qsl_via:6>qk1abc "},
      {"tnx v.QW1BC QSO", "tnx  QSO ", "<qsl_via:5>QW1BC "},
      {"v. QW1BC", " ", "<qsl_via:5>QW1BC "},
      {"QSL via QW1BC, direct", " direct ", "<qsl_via:5>QW1BC "},
      {"via QD/QW1BC/P", " ", "<qsl_via:10>QD/QW1BC/P "},
      {"QSL via QE5XYZ v.QW1BC", "via QE5XYZ  ", "<qsl_via:5>QW1BC "},
      {"via buro", "via buro ", ""},
      {"via 1234", "via 1234 ", ""},
      {"v.QK1", "v.QK1 ", ""},
      {"Nov. 5 via QW1BC", "Nov. 5 via QW1BC ", ""},
      {"via QW1B", " ", "<qsl_via:4>QW1B "},
      {"via ABCD", "via ABCD ", ""},
      {"VIA QW1BC", " ", "<qsl_via:5>QW1BC "},
      {"QSLs via QW1BC", "QSLs  ", "<qsl_via:5>QW1BC "},
      {"via QW1BC QSL", " ", "<qsl_via:5>QW1BC "},
      {"via QW1BC<x", "<x ", "<qsl_via:5>QW1BC "},
      {"v.QW1BC v.QE5XYZ", " v.QE5XYZ ", "<qsl_via:5>QW1BC "},
      // "QSL " goes only where it starts a word.
      {"eQSL tnx via QW1BC", "eQSL tnx  ", "<qsl_via:5>QW1BC "},
      {"eQSL QSL via QW1BC", "eQSL  ", "<qsl_via:5>QW1BC "},
  };
  ExpectRows(rows);
}

// The call is letters, digits and "/", after any spaces that follow the marker; one "," "." or
// ";" right after it is cut with it, and the length and letter-and-digit checks apply to the
// call so cut.
TEST(QslManager, TheCallEndsAtTheFirstByteThatIsNoCallCharacter) {
  const Row rows[] = {
      {"via QW1BC.", " ", "<qsl_via:5>QW1BC "},
      {"via QW1BC; tnx", " tnx ", "<qsl_via:5>QW1BC "},
      {"via QW1BC,, direct", ", direct ", "<qsl_via:5>QW1BC "},
      {"via  QW1BC", " ", "<qsl_via:5>QW1BC "},
      {"v.   qk1abc tnx", " tnx ", "<qsl_via:6>qk1abc "},
      {"via QW1BC-3", "-3 ", "<qsl_via:5>QW1BC "},
      {"via QW1BC:x", ":x ", "<qsl_via:5>QW1BC "},
      {"via QW1BC\xe9", "\xe9 ", "<qsl_via:5>QW1BC "},
      // The checks apply to the call so cut.
      {"via QW1.", "via QW1. ", ""},
      {"via Q1-AB", "via Q1-AB ", ""},
      {"v.,QW1BC", "v.,QW1BC ", ""},
      {"v.  ", "v.   ", ""},
      {"v.", "v. ", ""},
  };
  ExpectRows(rows);
}

TEST(QslManager, EmptyCommentAndExistingFieldsAreNotLookedAt) {
  Conversion conversion;
  conversion.RecordText = Record(" <qsl_via:5>QW1BC <eor>");
  ExtractQslManager(conversion);
  EXPECT_EQ(conversion.RecordText.Text(), " <qsl_via:5>QW1BC <eor>");
  // A record that has a QSL manager gets no second one; the comment keeps the text.
  conversion.CommentText = "QSL via QE5XYZ ";
  ExtractQslManager(conversion);
  EXPECT_EQ(conversion.RecordText.Text(), " <qsl_via:5>QW1BC <eor>");
  EXPECT_EQ(conversion.CommentText, "QSL via QE5XYZ ");
}

}  // namespace
}  // namespace qsomend
