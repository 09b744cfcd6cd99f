#include "engine/tag_scan.h"

#include <gtest/gtest.h>

namespace qsomend {
namespace {

TEST(TagScan, WellFormedFieldTags) {
  struct Row {
    const char* text;
    TagParse parse;
    std::size_t length;
    std::uint64_t value;
  } rows[] = {
      {"<call:5>", TagParse::kTag, 8, 5},
      {"<QSO_DATE:08:D>", TagParse::kTag, 15, 8},
      {"<a1_:0>", TagParse::kTag, 7, 0},
      {"<eor>", TagParse::kNotTag, 0, 0},
      {"<:5>", TagParse::kNotTag, 0, 0},
      {"<call:>", TagParse::kNotTag, 0, 0},
      {"<call:5:>", TagParse::kNotTag, 0, 0},
      {"<call:5:SS>", TagParse::kNotTag, 0, 0},
      {"<call 5>", TagParse::kNotTag, 0, 0},
      {"<call:5", TagParse::kIncomplete, 0, 0},
      {"<call", TagParse::kIncomplete, 0, 0},
      {"<call:5:S", TagParse::kIncomplete, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    FieldTag tag;
    EXPECT_EQ(ParseFieldTag(row.text, 0, tag), row.parse);
    if (row.parse == TagParse::kTag) {
      EXPECT_EQ(tag.length, row.length);
      EXPECT_EQ(tag.valueLength, row.value);
    }
  }
  FieldTag huge;
  ASSERT_EQ(ParseFieldTag("<a:99999999999999999999999>", 0, huge), TagParse::kTag);
  EXPECT_EQ(huge.valueLength, kHugeLength);
}

TEST(TagScan, ValuesAreSound) {
  struct Row {
    const char* name;
    const char* record;
    bool sound;
  } rows[] = {
      {"ordinary", " <call:5>QX2AA <comment:3>a<b <eor>", true},
      {"trailing spaces in a value", " <qth:10>Riverton   <eor>", true},
      {"value runs into eor", " <notes:8>Tom <eor>", false},
      {"value runs past the end", " <call:20>QX2AA <eor>", false},
      {"value swallows the end tag", " <call:9>QX2 <eor>", false},
      {"value covers a field tag", " <notes:20>Tom <comment:5>hello 123 <eor>", false},
      {"value holds a stray <", " <comment:5><<<<< <eor>", true},
      {"no fields", " junk <eor>", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ValuesAreSound(row.record), row.sound);
  }
}

TEST(TagScan, ScannerFollowsValuesAcrossAppends) {
  ValueScanner scanner;
  std::string text = " <notes:12>Tom";
  scanner.Advance(text);
  EXPECT_TRUE(scanner.InsideValue());
  text += "\r\nRiverto";
  scanner.Advance(text);
  EXPECT_FALSE(scanner.InsideValue());
  text += " <comment:1";  // a tag cut short is decided by what follows
  scanner.Advance(text);
  EXPECT_FALSE(scanner.InsideValue());
  text += "0>x";
  scanner.Advance(text);
  EXPECT_TRUE(scanner.InsideValue());
}

}  // namespace
}  // namespace qsomend
