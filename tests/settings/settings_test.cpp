// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qsomend {
namespace {

// Checks that the operator list, the default operator's text and its index agree after entries are
// added, deleted or chosen as default, and what a run is handed from them. The tests build a
// Settings through WithList, call the function under test and compare the fields. The list sorts
// without regard to case, so a default position counts in the finished list; WithList therefore
// sets the default after the last Add. A negative position leaves it unset.
Settings WithList(const std::vector<std::string>& entries, int defaultPosition = -1) {
  Settings s;
  for (const auto& e : entries) s.Operators.Add(e);
  if (defaultPosition >= 0) UseAsDefault(s, static_cast<std::size_t>(defaultPosition));
  return s;
}

TEST(AddOperator, UpperCasesOnlyAsciiLettersTrimsSpacesAndSkipsWhatIsLeftEmpty) {
  struct Row {
    const char* name;
    std::string answer;
    std::vector<std::string> list;
  };
  const Row rows[] = {
      {"lower case call", "qx2ab/p", {"QX2AB/P"}},
      {"8-bit letters stay", "qx\xe4", {"QX\xe4"}},
      {"empty answer (also Cancel)", "", {}},
      {"one space", " ", {}},
      {"two spaces add nothing", "  ", {}},
      {"spaces at both ends go", " qx7op ", {"QX7OP"}},
      {"spaces inside stay", " qx1 /p ", {"QX1 /P"}},
      {"a tab is no space", "\tqx1", {"\tQX1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Settings s;
    const auto position = AddOperator(s, row.answer);
    EXPECT_EQ(position.has_value(), !row.list.empty());
    EXPECT_EQ(s.Operators.Entries(), row.list);
    EXPECT_EQ(s.DefaultOperatorIndex, -1);
  }
}

TEST(AddOperator, DuplicatesAreKept) {
  Settings s = WithList({"QX1AB"});
  // The new entry lands behind the equal one already there.
  EXPECT_EQ(AddOperator(s, "qx1ab"), 1u);
  EXPECT_EQ(s.Operators.Entries(), (std::vector<std::string>{"QX1AB", "QX1AB"}));
}

TEST(AddOperator, DefaultIndexFollowsTheDefaultOperator) {
  Settings s = WithList({"B", "C"}, 1);
  ASSERT_EQ(s.DefaultOperatorIndex, 1);
  // "a" is stored as "A" and sorts to the front, which pushes "C" from 1 to 2; the index has to
  // move along while the text stays.
  EXPECT_EQ(AddOperator(s, "a"), 0u);
  EXPECT_EQ(s.Operators.Entries(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(s.DefaultOperator, "C");
  EXPECT_EQ(s.DefaultOperatorIndex, 2);
}

TEST(AddOperator, WithoutDefaultOperatorTheIndexIsLeftAsItWas) {
  // An index read from a file that the list could not satisfy stays until a default is set.
  Settings s = WithList({"B"});
  // 5 fits the list neither before nor after the add, and a plain shift for the entry put in front
  // would give 6.
  s.DefaultOperatorIndex = 5;
  AddOperator(s, "A");
  EXPECT_EQ(s.DefaultOperatorIndex, 5);
}

TEST(DeleteOperator, KeepsDefaultIndexInStep) {
  struct Row {
    const char* name;
    std::vector<std::string> list;
    int defaultPosition;
    std::size_t deleted;
    std::vector<std::string> after;
    std::string defaultOperator;
    int index;
  };
  // The default is matched by text, not by position: with two "A" entries, deleting the second
  // clears the default though the first was chosen and remains.
  const Row rows[] = {
      {"entry before the default", {"A", "B", "C"}, 2, 0, {"B", "C"}, "C", 1},
      {"entry after the default", {"A", "B", "C"}, 0, 2, {"A", "B"}, "A", 0},
      {"the default itself", {"A", "B", "C"}, 1, 1, {"A", "C"}, "", -1},
      {"one of two equal defaults", {"A", "A"}, 0, 1, {"A"}, "", -1},
      {"the last entry", {"A"}, 0, 0, {}, "", -1},
      {"no default set", {"A", "B"}, -1, 0, {"B"}, "", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Settings s = WithList(row.list, row.defaultPosition);
    DeleteOperator(s, row.deleted);
    EXPECT_EQ(s.Operators.Entries(), row.after);
    EXPECT_EQ(s.DefaultOperator, row.defaultOperator);
    EXPECT_EQ(s.DefaultOperatorIndex, row.index);
  }
}

TEST(DeleteOperator, DefaultIsClearedOnlyByByteEqualEntry) {
  // "qx1" and "QX1" sort as equals; deleting the one that is not the default keeps it, and
  // the index then names the first entry equal to it without regard to case.
  Settings s = WithList({"qx1", "QX1", "QX2"}, 1);
  // Position 1 holds "QX1" only because equals stay in the order they were added; otherwise the
  // delete below would hit the default itself.
  ASSERT_EQ(s.DefaultOperator, "QX1");
  DeleteOperator(s, 0);
  EXPECT_EQ(s.DefaultOperator, "QX1");
  EXPECT_EQ(s.DefaultOperatorIndex, 0);
}

TEST(UseAsDefault, SetsTextAndPosition) {
  Settings s = WithList({"A", "B", "C", "D"});
  UseAsDefault(s, 3);
  EXPECT_EQ(s.DefaultOperator, "D");
  EXPECT_EQ(s.DefaultOperatorIndex, 3);
}

TEST(ToOperatorSettings, HandsTheRunTheListInOrderAndBothSwitches) {
  // Added in reverse, so position 0 is "QX7OP" once sorted.
  Settings s = WithList({"QX9OP", "QX7OP"}, 0);
  // The switches get different values so that a mix-up of the two shows.
  s.UseOperatorField = true;
  s.UseDefaultOperator = false;
  const OperatorSettings run = ToOperatorSettings(s);
  EXPECT_TRUE(run.UseOperatorField);
  EXPECT_FALSE(run.UseDefaultOperator);
  EXPECT_EQ(run.Operators, (std::vector<std::string>{"QX7OP", "QX9OP"}));
  EXPECT_EQ(run.DefaultOperator, "QX7OP");
}

}  // namespace
}  // namespace qsomend
