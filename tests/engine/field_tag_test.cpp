// SPDX-License-Identifier: GPL-3.0-or-later
// The field tag grammar: "<NAME:DIGITS>" or "<NAME:DIGITS:T>"; everything else that starts with
// "<" is no tag, and a text that ends too early cannot be told apart yet.
#include <gtest/gtest.h>

#include "engine/record.h"
#include "engine/text.h"

namespace qsomend {
namespace {

TEST(FieldTag, WellFormedFieldTags) {
  struct Row {
    const char* text;
    TagParse parse;
    std::size_t length;
    std::uint64_t value;
  } rows[] = {
      {"<call:5>", TagParse::kTag, 8, 5},
      {"<QSO_DATE:08:D>", TagParse::kTag, 15, 8},
      {"<a1_:0>", TagParse::kTag, 7, 0},
      {"<x:00000000000000000001>x", TagParse::kTag, 24, 1},
      {"<eor>", TagParse::kNotTag, 0, 0},
      {"<:5>", TagParse::kNotTag, 0, 0},
      {"<call:>", TagParse::kNotTag, 0, 0},
      {"<call:-5>", TagParse::kNotTag, 0, 0},
      {"<call:5:>", TagParse::kNotTag, 0, 0},
      {"<call:5:1>", TagParse::kNotTag, 0, 0},
      {"<call:5:SS>", TagParse::kNotTag, 0, 0},
      {"<call 5>", TagParse::kNotTag, 0, 0},
      {"<call:5 >", TagParse::kNotTag, 0, 0},
      {"<<call:5>", TagParse::kNotTag, 0, 0},
      {"<call:5", TagParse::kIncomplete, 0, 0},
      {"<call", TagParse::kIncomplete, 0, 0},
      {"<", TagParse::kIncomplete, 0, 0},
      {"<call:", TagParse::kIncomplete, 0, 0},
      {"<call:5:", TagParse::kIncomplete, 0, 0},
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
  // Read where it stands in a longer text.
  FieldTag tag;
  ASSERT_EQ(ParseFieldTag(" x<band:3>20M", 2, tag), TagParse::kTag);
  EXPECT_EQ(tag.length, 8U);
  EXPECT_EQ(tag.valueLength, 3U);
  // A length beyond any text is held at kHugeLength.
  ASSERT_EQ(ParseFieldTag("<a:99999999999999999999999>", 0, tag), TagParse::kTag);
  EXPECT_EQ(tag.valueLength, kHugeLength);
}

// The bytes a field name is made of, spelled out.
constexpr std::string_view kNameChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

TEST(FieldTag, ANameEndsAtItsFirstOtherByteWhateverTheByte) {
  // Every byte value at every place of a name: only letters, digits and "_" keep the tag whole.
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    const bool nameChar = kNameChars.find(c) != std::string_view::npos;
    EXPECT_EQ(IsNameChar(c), nameChar) << value;
    for (std::size_t place = 0; place < 20; ++place) {
      std::string text = "<" + std::string(20, 'q') + ":3>abc";
      text[1 + place] = c;
      FieldTag tag;
      SCOPED_TRACE(::testing::Message() << "byte " << value << " at " << place);
      ASSERT_EQ(ParseFieldTag(text, 0, tag), nameChar ? TagParse::kTag : TagParse::kNotTag);
      if (nameChar) {
        ASSERT_EQ(tag.length, 24U);
      }
    }
  }
}

}  // namespace
}  // namespace qsomend
