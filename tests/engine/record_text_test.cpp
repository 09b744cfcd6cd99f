#include "engine/record_text.h"

#include <gtest/gtest.h>

#include "tests/engine/expect_error.h"

namespace qsomend {
namespace {

TEST(RecordText, FindTagIgnoresCaseAndKeepsTheValuesCase) {
  const std::string record = " <call:5>QX2AA <MODE:3>SSB <eor>";
  const auto p = FindTag(record, "<mode:");
  EXPECT_EQ(p, 16);
  EXPECT_EQ(FieldValue(record, "<mode:", ReadFieldLengthOneDigit(record, "<mode:")), "SSB");
  EXPECT_EQ(FindTag(record, "<notes:"), 0);
}

TEST(RecordText, FindTagDoesNotLookInsideDeclaredValues) {
  // The comment's value holds text that looks like a band tag.
  const std::string record = " <comment:9>x<band:3> <band:3>20M <eor>";
  EXPECT_EQ(FindTag(record, "<band:"), 23);
}

TEST(RecordText, OneOrTwoDigitLengths) {
  struct Row {
    const char* name;
    const char* record;
    std::int64_t digits, length;
    const char* value;
  } rows[] = {
      {"one digit", " <comment:5>hello <eor>", 1, 5, "hello"},
      {"two digits", " <comment:12>hello world! <eor>", 2, 12, "hello world!"},
      {"leading zero", " <comment:05>hello <eor>", 2, 5, "hello"},
      {"three digits read whole", " <comment:100>", 3, 100, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto length = ReadFieldLengthOneOrTwo(row.record, "<comment:");
    ASSERT_TRUE(length.has_value());
    EXPECT_EQ(length->digits, row.digits);
    EXPECT_EQ(length->length, row.length);
    if (row.length < 20) {
      EXPECT_EQ(FieldValue(row.record, "<comment:", *length), row.value);
    }
  }
}

TEST(RecordText, UnreadableLengthsAreLeftAloneOrRefused) {
  EXPECT_FALSE(ReadFieldLengthOneOrTwo(" <comment:12:S>hello", "<comment:").has_value());
  EXPECT_FALSE(ReadFieldLengthOneOrTwo(" <comment:123x", "<comment:").has_value());
  EXPECT_EQ(
      testing::ErrorOf([] { (void)ReadFieldLengthOneOrTwo(" <comment:5:S>hello", "<comment:"); }),
      "'5:' is not a valid integer value");
  // One-digit form: a two-digit length reads one digit.
  const FieldLength mode = ReadFieldLengthOneDigit(" <mode:10>", "<mode:");
  EXPECT_EQ(mode.length, 1);
  EXPECT_EQ(FieldValue(" <mode:10>", "<mode:", mode), ">");
  EXPECT_EQ(
      FieldValue(" <mode:3:S>SSB", "<mode:", ReadFieldLengthOneDigit(" <mode:3:S>SSB", "<mode:")),
      "S>S");
}

TEST(RecordText, RemoveFieldLeavesTheSurroundingSpaces) {
  std::string record = " <call:5>QX2AA <comment:5>hello <eor>";
  RemoveField(record, "<comment:", *ReadFieldLengthOneOrTwo(record, "<comment:"));
  EXPECT_EQ(record, " <call:5>QX2AA  <eor>");
}

TEST(RecordText, FieldText) {
  EXPECT_EQ(FieldText("freq", "14.025"), "<freq:6>14.025 ");
}

TEST(RecordText, AppendFieldGoesInFrontOfTheFirstEndTag) {
  struct Row {
    const char* name;
    const char* before;
    const char* after;
  } rows[] = {
      {"no space in front", " <call:5>QX2AA<eor>", " <call:5>QX2AA <freq:6>14.025 <eor>"},
      {"space in front", " <call:5>QX2AA <eor>", " <call:5>QX2AA <freq:6>14.025 <eor>"},
      {"capital end tag", " <call:5>QX2AA <EOR>", " <call:5>QX2AA <freq:6>14.025 <EOR>"},
      {"two end tags", " <a:1>x <eor> <eor>", " <a:1>x <freq:6>14.025 <eor> <eor>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string record = row.before;
    AppendField(record, "<freq:6>14.025 ");
    EXPECT_EQ(record, row.after);
  }
}

}  // namespace
}  // namespace qsomend
