/*
 * Pins down how one field is found, measured, read, cut out and added in the text of a single
 * record. A field is reached in two steps: a length reader takes the number behind a tag, then its
 * result goes to FieldValue or RemoveField together with the same tag. Positions count from 1,
 * with 0 for a tag that is not there, and a length that cannot be used comes back as an empty
 * optional.
 */
#include "engine/record_text.h"

#include <gtest/gtest.h>

#include "engine/text.h"
#include "tests/engine/expect_error.h"

namespace qsomend {
namespace {

TEST(RecordText, FindTagIgnoresCaseAndKeepsTheValuesCase) {
  const std::string record = " <call:5>QX2AA <MODE:3>SSB <eor>";
  const auto p = FindTag(record, "<mode:");
  // The "<" of the mode tag stands at index 15 (1 space, 8 bytes of tag, 5 of value, 1 space),
  // which is position 16.
  EXPECT_EQ(p, 16);
  EXPECT_EQ(FieldValue(record, "<mode:", *ReadFieldLengthOneDigit(record, "<mode:")), "SSB");
  EXPECT_EQ(FindTag(record, "<notes:"), 0);
}

TEST(RecordText, FindTagDoesNotLookInsideDeclaredValues) {
  // The comment's value holds text that looks like a band tag.
  const std::string record = " <comment:9>x<band:3> <band:3>20M <eor>";
  // The value takes indexes 12 to 20, so the band text at index 13 is skipped and the real tag at
  // index 22 is reported as 23.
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
    // The row with length 100 declares more than its record holds, so only the number read is
    // checked there and its value column is unused.
    if (row.length < 20) {
      EXPECT_EQ(FieldValue(row.record, "<comment:", *length), row.value);
    }
  }
}

// A length the number conversion refuses, or a negative one, gives no length at all: the step
// leaves the field as it stands.
TEST(RecordText, LengthsAStepCannotUseGiveNone) {
  struct Row {
    const char* name;
    const char* record;
  } oneOrTwo[] = {
      {"type indicator after one digit", " <comment:5:S>hello <eor>"},
      {"type indicator after two digits", " <comment:12:S>hello <eor>"},
      {"three digits without >", " <comment:123x <eor>"},
      {"negative", " <comment:-5>7.025 tnx <eor>"},
      {"hex prefix alone", " <comment:0x5>hello <eor>"},
      {"empty", " <comment:>hello <eor>"},
      {"beyond 32 bits", " <comment:99999999999>x <eor>"},
      {"a space after the digit", " <comment:5 >hello <eor>"},
  };
  for (const Row& row : oneOrTwo) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(ReadFieldLengthOneOrTwo(row.record, "<comment:").has_value());
  }
  const Row oneDigit[] = {
      {"not a digit", " <mode:x>PSK <eor>"},
      {"empty", " <band:>20M <eor>"},
      {"a sign", " <mode:-3>PSK <eor>"},
  };
  for (const Row& row : oneDigit) {
    SCOPED_TRACE(row.name);
    // Index 2 is the first letter of the tag's name, behind the leading space and the "<".
    const std::string_view tag = row.record[2] == 'm' ? "<mode:" : "<band:";
    EXPECT_FALSE(ReadFieldLengthOneDigit(row.record, tag).has_value());
  }
  // What the number conversion takes is read as it was: "-0" is 0, a two-digit length in the
  // one-digit form reads one digit, a type indicator after it becomes part of the value.
  const auto zero = ReadFieldLengthOneOrTwo(" <comment:-0>x <eor>", "<comment:");
  ASSERT_TRUE(zero.has_value());
  EXPECT_EQ(zero->digits, 2);
  EXPECT_EQ(zero->length, 0);
  const auto mode = ReadFieldLengthOneDigit(" <mode:10>", "<mode:");
  ASSERT_TRUE(mode.has_value());
  EXPECT_EQ(mode->length, 1);
  // One digit is read and one byte after it is passed over as if it were ">". Here the "0" is
  // passed over, so the one-byte value is the ">" itself.
  EXPECT_EQ(FieldValue(" <mode:10>", "<mode:", *mode), ">");
  EXPECT_EQ(
      FieldValue(" <mode:3:S>SSB", "<mode:", *ReadFieldLengthOneDigit(" <mode:3:S>SSB", "<mode:")),
      "S>S");
  // The number conversion itself keeps its message for the callers that need it.
  EXPECT_EQ(testing::ErrorOf([] { (void)ConvertNumber("5:"); }),
            "'5:' is not a valid integer value");
}

TEST(RecordText, RemoveFieldLeavesTheSurroundingSpaces) {
  std::string record = " <call:5>QX2AA <comment:5>hello <eor>";
  // Only the tag and its value go. The space on each side stays, which leaves two in a row in
  // front of the end tag.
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
    // AppendField changes the record in place, so each row works on its own copy.
    std::string record = row.before;
    AppendField(record, "<freq:6>14.025 ");
    EXPECT_EQ(record, row.after);
  }
}

}  // namespace
}  // namespace qsomend
