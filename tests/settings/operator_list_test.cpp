// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/operator_list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qsomend {
namespace {

// Checks the order that operator calls are compared by and the sorted list built on it. The
// comparison comes first because adding, finding and saving all lean on it: case is ignored, so
// calls may compare equal and still be different strings. The tests therefore look at exact
// entries and positions, including where equal ones land, since a position in this list is what
// the settings keep as their index.
std::vector<std::string> Sorted(const std::vector<std::string>& entries) {
  OperatorList list;
  for (const auto& e : entries) list.Add(e);
  return list.Entries();
}

TEST(CompareOperators, FoldsOnlyAsciiLettersAndComparesBytesUnsigned) {
  struct Row {
    const char* name;
    std::string a;
    std::string b;
    int sign;
  };
  // The "_" and "[" rows fix the direction of folding: "_" is 0x5F, which is below "a" (0x61) but
  // above "A" (0x41), so folding to upper case would turn the sign round. The 0xA0 row fails if
  // bytes are compared as signed chars.
  const Row rows[] = {
      {"same letters, other case", "qx1a", "QX1A", 0},
      {"shorter prefix first", "QX1", "qx1a", -1},
      {"slash before digits", "QX1/P", "QX10", -1},
      {"digits before letters", "QX1", "QXA", -1},
      {"underscore before letters once folded", "_", "A", -1},
      {"upper-case letter after bracket once folded", "[", "A", -1},
      {"8-bit bytes after letters", "\xa0", "z", 1},
      {"8-bit bytes not folded", "\xc4", "\xe4", -1},
      {"empty first", "", " ", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int got = CompareOperators(row.a, row.b);
    EXPECT_EQ((got > 0) - (got < 0), row.sign);
    // Swapping the arguments must swap the sign, otherwise the order would be no use for sorting.
    const int back = CompareOperators(row.b, row.a);
    EXPECT_EQ((back > 0) - (back < 0), -row.sign);
  }
}

TEST(OperatorList, KeepsEntriesSortedWithoutRegardToCase) {
  EXPECT_EQ(Sorted({"QX9OP", "qx2ab", "QX7OP", "QX2AB/P"}),
            (std::vector<std::string>{"qx2ab", "QX2AB/P", "QX7OP", "QX9OP"}));
}

TEST(OperatorList, NewEntryGoesAfterAllThatCompareEqual) {
  OperatorList list;
  EXPECT_EQ(list.Add("qx1a"), 0u);
  EXPECT_EQ(list.Add("R"), 1u);
  // "QX1A" equals "qx1a" at 0, so it goes in at 1 and pushes "R" to 2; "Qx1A" then lands behind
  // both equals at 2.
  EXPECT_EQ(list.Add("QX1A"), 1u);
  EXPECT_EQ(list.Add("Qx1A"), 2u);
  EXPECT_EQ(list.Add("A"), 0u);
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{"A", "qx1a", "QX1A", "Qx1A", "R"}));
}

TEST(OperatorList, OrderDependsOnlyOnTheEntriesNotOnInsertionOrderOfDifferentOnes) {
  // A stored index stays right only when a reload sorts the saved entries back the same way.
  const std::vector<std::string> saved = Sorted({"QX2", "qx1", "A", "QX1", "  ", "b"});
  // Adding in saved order puts "QX1" behind "qx1" again, as it stood, so even equal entries keep
  // their positions.
  EXPECT_EQ(Sorted(saved), saved);
}

TEST(OperatorList, FindGivesFirstEntryEqualWithoutRegardToCase) {
  OperatorList list;
  for (const char* e : {"B", "qx1a", "QX1A", "C"}) list.Add(e);
  ASSERT_EQ(list.Entries(), (std::vector<std::string>{"B", "C", "qx1a", "QX1A"}));
  struct Row {
    const char* name;
    const char* text;
    int position;
  };
  const Row rows[] = {
      {"exact", "B", 0},
      {"other case", "b", 0},
      {"first of equals", "Qx1a", 2},
      {"missing", "QX1", -1},
      {"missing past the end", "ZZ", -1},
      {"empty", "", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(list.Find(row.text), row.position);
  }
}

TEST(OperatorList, DeleteRemovesOnlyThatPosition) {
  OperatorList list;
  for (const char* e : {"A", "A", "B"}) list.Add(e);
  list.DeleteAt(1);
  EXPECT_EQ(list.Entries(), (std::vector<std::string>{"A", "B"}));
  // Removing from the back keeps position 0 valid for the last call.
  list.DeleteAt(1);
  list.DeleteAt(0);
  EXPECT_TRUE(list.Empty());
}

TEST(OperatorList, AddAllOrdersAsAddingOneByOne) {
  std::mt19937 random(12);
  // Three spellings of one call compare equal, so a batch that reorders equal entries shows up.
  // Twelve draws from eight calls also force duplicates.
  const std::vector<std::string> calls = {"QX1A", "qx1a", "QX1",   "qx1a/p",
                                          "QX10", "",     "Q\xe4", "Qx1A"};
  for (int round = 0; round < 500; ++round) {
    OperatorList oneByOne;
    OperatorList atOnce;
    std::vector<std::string> first;
    std::vector<std::string> later;
    for (int i = 0; i < 12; ++i) first.push_back(calls[random() % calls.size()]);
    for (int i = 0; i < 12; ++i) later.push_back(calls[random() % calls.size()]);
    for (const std::string& call : first) oneByOne.Add(call);
    for (const std::string& call : later) oneByOne.Add(call);
    atOnce.AddAll(first);
    // The second batch meets a list that already has entries; its calls must go behind the equal
    // ones from the first.
    atOnce.AddAll(later);
    ASSERT_EQ(atOnce.Entries(), oneByOne.Entries());
  }
}

}  // namespace
}  // namespace qsomend
