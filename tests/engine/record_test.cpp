// SPDX-License-Identifier: GPL-3.0-or-later
// The record as a list of fields and the operations the steps change it by: whatever the list
// answers must be what a plain reading of the record's text gives.
#include "engine/record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/text.h"
#include "tests/engine/plain_reading.h"

namespace qsomend {
namespace {

using testing::Lt;
using testing::PlainLts;
using testing::PlainSound;

std::vector<Lt> KeptLts(const Record& record) {
  std::vector<Lt> lts;
  record.ForEachLt([&](std::size_t at, std::size_t end) {
    lts.push_back({at, end});
    return true;
  });
  return lts;
}

// 1-based, 0: none, as the rules count.
std::int64_t PlainFind(std::string_view text, std::string_view tag, const std::vector<Lt>& lts) {
  for (const Lt& lt : lts) {
    if (StartsWithNoCase(text, lt.at, tag)) return static_cast<std::int64_t>(lt.at) + 1;
  }
  return 0;
}

std::int64_t PlainFind(std::string_view text, std::string_view tag) {
  return PlainFind(text, tag, PlainLts(text));
}

// Where the record finds the first field of the class in its text: 1-based, 0: none.
std::int64_t Found(const Record& record, FieldClass kind) {
  const Field* field = record.Find(kind);
  return field == nullptr ? 0 : static_cast<std::int64_t>(record.PositionOf(*field)) + 1;
}

struct LookedUp {
  FieldClass kind;
  const char* tag;
};
constexpr LookedUp kLookedUp[] = {
    {FieldClass::kBand, "<band:"},       {FieldClass::kComment, "<comment:"},
    {FieldClass::kNotes, "<notes:"},     {FieldClass::kMode, "<mode:"},
    {FieldClass::kSubmode, "<submode:"}, {FieldClass::kFreq, "<freq:"},
    {FieldClass::kQslVia, "<qsl_via:"},  {FieldClass::kOperator, "<operator:"},
    {FieldClass::kName, "<name:"},       {FieldClass::kQth, "<qth:"},
    {FieldClass::kCall, "<call:"},       {FieldClass::kQsoDate, "<qso_date:"},
    {FieldClass::kTimeOn, "<time_on:"},  {FieldClass::kEndTag, "<eor>"},
};

// record answers every lookup as a fresh record of its text does, and as the plain reading.
void ExpectAnswersAsFresh(const Record& record) {
  const std::string text = record.Text();
  const Record fresh(text);
  const std::vector<Lt> plain = PlainLts(text);
  ASSERT_EQ(KeptLts(fresh), plain);
  ASSERT_EQ(KeptLts(record), plain);
  for (const LookedUp& looked : kLookedUp) {
    ASSERT_EQ(Found(record, looked.kind), PlainFind(text, looked.tag, plain)) << looked.tag;
    ASSERT_EQ(Found(fresh, looked.kind), PlainFind(text, looked.tag, plain)) << looked.tag;
  }
  ASSERT_EQ(record.HasOperatorName(), PlainFind(text, "<operator", plain) != 0);
  ASSERT_EQ(record.Sound(), fresh.Sound());
  ASSERT_EQ(record.Sound(), PlainSound(text));
}

// Every "<" outside values, in order, with where its field's value ends: a value is skipped
// whole, whatever it holds, and one that runs past the text ends with it.
TEST(Record, ForEachLtVisitsWhatStandsOutsideValues) {
  struct Row {
    const char* name;
    const char* text;
    std::vector<Lt> lts;
  } rows[] = {
      {"fields, a value holding <, strays",
       " <a:3>x<b <c <eor> tail",
       {{1, 9}, {10, 11}, {13, 14}}},
      {"a value running past the end", " <a:9>xy", {{1, 8}}},
      {"an empty value", " <a:0><eor>", {{1, 6}, {6, 7}}},
      {"a tag cut short by the end is a stray", " <a:1>x <b:", {{1, 7}, {8, 9}}},
      {"no <", " junk", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Record record(row.text);
    EXPECT_EQ(KeptLts(record), row.lts);
    EXPECT_EQ(PlainLts(row.text), row.lts);
  }
  // The visit stops where it says so.
  std::vector<std::size_t> seen;
  Record(" <a:1>x <b:1>y <c:1>z").ForEachLt([&](std::size_t at, std::size_t) {
    seen.push_back(at);
    return seen.size() < 2;
  });
  EXPECT_EQ(seen, (std::vector<std::size_t>{1, 8}));
}

// Fields after the first end tag, in a record text made whole or edited there: the record
// visits them before the end tag and finds them before it. (The run cuts what follows "<eor>"
// at the next "<", so it never meets such a record.)
TEST(Record, FieldsAfterTheEndTagAreReadInOrder) {
  Record record(" <a:1>x <eor> <eor:1>y");
  EXPECT_EQ(KeptLts(record), (std::vector<Lt>{{1, 7}, {8, 9}, {14, 22}}));
  EXPECT_EQ(Found(record, FieldClass::kEndTag), 9);
  record.AppendField(FieldClass::kFreq, "14.025");
  EXPECT_EQ(record.Text(), " <a:1>x <freq:6>14.025 <eor> <eor:1>y");
  ExpectAnswersAsFresh(record);
}

TEST(Record, FindIgnoresCaseAndKeepsTheValuesCase) {
  const Record record(" <call:5>QX2AA <MODE:3>SSB <eor>");
  const Field* mode = record.Find(FieldClass::kMode);
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(record.PositionOf(*mode), 15u);
  const auto length = record.ReadFieldLength(*mode, LengthForm::kOneDigit);
  ASSERT_TRUE(length.has_value());
  EXPECT_EQ(record.FieldValue(*mode, *length), "SSB");
  EXPECT_EQ(record.ValueOf(FieldClass::kCall), "QX2AA");
  EXPECT_EQ(record.Find(FieldClass::kNotes), nullptr);
  EXPECT_EQ(Found(record, FieldClass::kEndTag), 28);
}

TEST(Record, FindTagReadsOnlyWhatStandsOutsideValues) {
  struct Row {
    const char* name;
    const char* text;
    FieldClass kind;
    std::int64_t found;
  } rows[] = {
      {"a tag inside a value is none", " <comment:9>x<band:3> <band:3>20M <eor>", FieldClass::kBand,
       23},
      {"an end tag inside a value is none", " <comment:7>x<eor>y <eor>", FieldClass::kEndTag, 21},
      {"no end tag outside values", " <comment:7>x<eor>y", FieldClass::kEndTag, 0},
      {"a stray < that reads as the tag text", " <comment:123x <eor>", FieldClass::kComment, 2},
      {"a stray < in front of the field", " <band:>20M <band:3>40M <eor>", FieldClass::kBand, 2},
      {"the first of two", " <call:1>x <CALL:1>y <eor>", FieldClass::kCall, 2},
      {"names alike but for their last letter", " <qso_datx:1>x <QSO_DATE:1>y <eor>",
       FieldClass::kQsoDate, 16},
      {"a longer name that starts alike", " <operators:1>x <eor>", FieldClass::kOperator, 0},
      {"a shorter name", " <mod:1>x <eor>", FieldClass::kMode, 0},
      {"the end tag in capitals", " <call:5>QX2AA <EOR>", FieldClass::kEndTag, 16},
      {"a value running past the end hides the rest", " <call:20>QX2AA <eor>", FieldClass::kEndTag,
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Record record(row.text);
    EXPECT_EQ(Found(record, row.kind), row.found);
    ExpectAnswersAsFresh(record);
  }
}

// "<operator" is looked up without its colon: any name that begins so, field or stray.
TEST(Record, AnOperatorNameIsAnyNameThatBeginsSo) {
  struct Row {
    const char* name;
    const char* text;
    bool found;
  } rows[] = {
      {"the field", " <OPERATOR:4>QX1A <eor>", true},
      {"a longer name", " <operators:1>x <eor>", true},
      {"a stray at the end", " <eor> <operat0r", false},
      {"a stray", " <call:1>x <operatorx <eor>", true},
      {"inside a value", " <comment:12><operator:1> <eor>", false},
      {"a shorter name", " <operato:1>x <eor>", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Record record(row.text);
    EXPECT_EQ(record.HasOperatorName(), row.found);
    ExpectAnswersAsFresh(record);
  }
}

TEST(Record, OneOrTwoDigitLengths) {
  struct Row {
    const char* name;
    const char* text;
    std::int64_t digits, length;
    const char* value;
  } rows[] = {
      {"one digit", " <comment:5>hello <eor>", 1, 5, "hello"},
      {"two digits", " <comment:12>hello world! <eor>", 2, 12, "hello world!"},
      {"leading zero", " <comment:05>hello <eor>", 2, 5, "hello"},
      {"zero", " <comment:0> <eor>", 1, 0, ""},
      {"three digits read whole", " <comment:100>", 3, 100, ""},
      {"a sign and a zero", " <comment:-0>x <eor>", 2, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Record record(row.text);
    const Field* comment = record.Find(FieldClass::kComment);
    ASSERT_NE(comment, nullptr);
    ASSERT_EQ(record.PositionOf(*comment), 1u);
    const auto length = record.ReadFieldLength(*comment, LengthForm::kOneOrTwoDigits);
    ASSERT_TRUE(length.has_value());
    EXPECT_EQ(length->digits, row.digits);
    EXPECT_EQ(length->length, row.length);
    EXPECT_EQ(record.FieldValue(*comment, *length), row.value);
  }
}

TEST(Record, OneDigitLengthsReadOneCharacter) {
  struct Row {
    const char* name;
    const char* text;
    std::int64_t length;
    const char* value;
  } rows[] = {
      {"plain", " <mode:3>SSB <eor>", 3, "SSB"},
      {"a value cut by the end", " <mode:5>PS", 5, "PS"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Record record(row.text);
    const Field* mode = record.Find(FieldClass::kMode);
    ASSERT_NE(mode, nullptr);
    const auto length = record.ReadFieldLength(*mode, LengthForm::kOneDigit);
    ASSERT_TRUE(length.has_value());
    EXPECT_EQ(length->digits, 1);
    EXPECT_EQ(length->length, row.length);
    EXPECT_EQ(record.FieldValue(*mode, *length), row.value);
  }
}

// A length the number conversion refuses, a negative one, or digits that the ">" does not
// follow (one in the one-digit form, three or more in the other), give no length at all: the step
// leaves the field as it stands. LengthText is the length as written, for the message.
TEST(Record, LengthsAStepCannotUseGiveNone) {
  struct Row {
    const char* name;
    const char* text;
    FieldClass kind;
    LengthForm form;
    const char* written;
  } rows[] = {
      {"type indicator after one digit", " <comment:5:S>hello <eor>", FieldClass::kComment,
       LengthForm::kOneOrTwoDigits, "5:S"},
      {"type indicator after two digits", " <comment:12:S>hello <eor>", FieldClass::kComment,
       LengthForm::kOneOrTwoDigits, "12:S"},
      {"three digits without >", " <comment:123x <eor>", FieldClass::kComment,
       LengthForm::kOneOrTwoDigits, "123x <eor"},
      {"negative", " <comment:-5>7.025 tnx <eor>", FieldClass::kComment,
       LengthForm::kOneOrTwoDigits, "-5"},
      {"hex prefix alone", " <comment:0x5>hello <eor>", FieldClass::kComment,
       LengthForm::kOneOrTwoDigits, "0x5"},
      {"empty", " <comment:>hello <eor>", FieldClass::kComment, LengthForm::kOneOrTwoDigits, ""},
      {"beyond 32 bits", " <comment:99999999999>x <eor>", FieldClass::kComment,
       LengthForm::kOneOrTwoDigits, "99999999999"},
      {"a space after the digit", " <comment:5 >hello <eor>", FieldClass::kComment,
       LengthForm::kOneOrTwoDigits, "5 "},
      {"no > up to the end", " <notes:-2", FieldClass::kNotes, LengthForm::kOneOrTwoDigits, "-2"},
      {"not a digit", " <mode:x>PSK <eor>", FieldClass::kMode, LengthForm::kOneDigit, "x"},
      {"empty, one digit", " <band:>20M <eor>", FieldClass::kBand, LengthForm::kOneDigit, ""},
      {"a sign", " <mode:-3>PSK <eor>", FieldClass::kMode, LengthForm::kOneDigit, "-3"},
      // One digit is the whole length only in front of the ">".
      {"two digits, one digit read", " <mode:10>PSKPSKPSKP <eor>", FieldClass::kMode,
       LengthForm::kOneDigit, "10"},
      {"type indicator after one digit, one digit read", " <mode:3:S>SSB <eor>", FieldClass::kMode,
       LengthForm::kOneDigit, "3:S"},
      {"empty type indicator", " <band:5:>160M <eor>", FieldClass::kBand, LengthForm::kOneDigit,
       "5:"},
      {"one digit at the very end", " <band:3", FieldClass::kBand, LengthForm::kOneDigit, "3"},
      {"three digits with a type indicator", " <notes:100:S>Tom <eor>", FieldClass::kNotes,
       LengthForm::kOneOrTwoDigits, "100:S"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Record record(row.text);
    const Field* field = record.Find(row.kind);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(record.PositionOf(*field), 1u);
    EXPECT_FALSE(record.ReadFieldLength(*field, row.form).has_value());
    EXPECT_EQ(record.LengthText(*field), row.written);
  }
}

TEST(Record, RemoveFieldCutsTagDigitsAndValue) {
  struct Row {
    const char* name;
    const char* before;
    FieldClass kind;
    FieldLength length;
    const char* after;
  } rows[] = {
      {"the spaces around stay",
       " <call:5>QX2AA <comment:5>hello <eor>",
       FieldClass::kComment,
       {1, 5},
       " <call:5>QX2AA  <eor>"},
      {"two digits", " <comment:12>hello world! <eor>", FieldClass::kComment, {2, 12}, "  <eor>"},
      {"a value that runs past the end takes the rest",
       " <call:5>QX2AA <comment:9>hi",
       FieldClass::kComment,
       {1, 9},
       " <call:5>QX2AA "},
      {"an empty value", " <comment:0><eor>", FieldClass::kComment, {1, 0}, " <eor>"},
      // The text then reads afresh.
      {"a stray read as a field",
       " <comment: 5>hello <call:5>QX2AA <eor>",
       FieldClass::kComment,
       {2, 5},
       "  <call:5>QX2AA <eor>"},
      {"a stray in front joins what follows the cut",
       " <call:5<notes:3>Tom34> <eor>",
       FieldClass::kNotes,
       {1, 3},
       " <call:534> <eor>"},
      {"through a field cut before",
       " <call:5<comment:1>x<notes:3>Tom34> <eor>",
       FieldClass::kNotes,
       {1, 3},
       " <call:5<comment:1>x34> <eor>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Record record(row.before);
    const Field* field = record.Find(row.kind);
    ASSERT_NE(field, nullptr);
    record.RemoveField(*field, row.length);
    EXPECT_EQ(record.Text(), row.after);
    ExpectAnswersAsFresh(record);
  }
  // Two cuts, the second joining a stray in front of the first with what follows both.
  Record record(" <call:5<comment:1>x<notes:3>Tom34> <eor>");
  record.RemoveField(*record.Find(FieldClass::kComment), {1, 1});
  record.RemoveField(*record.Find(FieldClass::kNotes), {1, 3});
  EXPECT_EQ(record.Text(), " <call:534> <eor>");
  ExpectAnswersAsFresh(record);
}

TEST(Record, FieldText) {
  EXPECT_EQ(FieldText("freq", "14.025"), "<freq:6>14.025 ");
  EXPECT_EQ(FieldText("comment", ""), "<comment:0> ");
  EXPECT_EQ(FieldText("qth", std::string(123, 'x')), "<qth:123>" + std::string(123, 'x') + " ");
}

TEST(Record, AppendFieldGoesInFrontOfTheFirstEndTag) {
  struct Row {
    const char* name;
    const char* before;
    const char* after;
  } rows[] = {
      {"no space in front", " <call:5>QX2AA<eor>", " <call:5>QX2AA <freq:6>14.025 <eor>"},
      {"space in front", " <call:5>QX2AA <eor>", " <call:5>QX2AA <freq:6>14.025 <eor>"},
      {"capital end tag", " <call:5>QX2AA <EOR>", " <call:5>QX2AA <freq:6>14.025 <EOR>"},
      {"two end tags", " <a:1>x <eor> <eor>", " <a:1>x <freq:6>14.025 <eor> <eor>"},
      {"an end tag inside a value is passed over", " <comment:7>x<eor>y<eor>",
       " <comment:7>x<eor>y <freq:6>14.025 <eor>"},
      {"no end tag: at the very start", " <call:5>QX2AA", "<freq:6>14.025  <call:5>QX2AA"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Record record(row.before);
    record.AppendField(FieldClass::kFreq, "14.025");
    EXPECT_EQ(record.Text(), row.after);
    ExpectAnswersAsFresh(record);
  }
}

// Fields appended one after another come out in their order, one space apart, whatever their
// values hold: a "<" or an "<eor>" in a value is the value's.
TEST(Record, AppendedValuesAreNeverReadAsTags) {
  Record record(" <call:5>QX2AA <eor>");
  record.AppendField(FieldClass::kComment, "x<eor>y");
  record.AppendField(FieldClass::kNotes, "<band:1>b");
  record.AppendField(FieldClass::kQth, "<");
  EXPECT_EQ(record.Text(), " <call:5>QX2AA <comment:7>x<eor>y <notes:9><band:1>b <qth:1>< <eor>");
  EXPECT_EQ(Found(record, FieldClass::kEndTag), 63);
  EXPECT_EQ(record.Find(FieldClass::kBand), nullptr);
  // Such values make a record that is no longer sound: no source record that holds them is
  // converted.
  EXPECT_FALSE(record.Sound());
  ExpectAnswersAsFresh(record);
}

// Fields put in front of the end tag as they are, with no space added.
TEST(Record, AppendFieldsPutsTextInFrontOfTheEndTag) {
  struct Row {
    const char* name;
    const char* before;
    const char* piece;
    const char* after;
  } rows[] = {
      {"one field", " <a:1>x <eor>", "<mode:5>PSK31 ", " <a:1>x <mode:5>PSK31 <eor>"},
      {"two fields", " <a:1>x <eor>", "<mode:3>PSK <submode:5>PSK31 ",
       " <a:1>x <mode:3>PSK <submode:5>PSK31 <eor>"},
      {"no space in front", " <a:1>x<eor>", "<mode:5>PSK31 ", " <a:1>x<mode:5>PSK31 <eor>"},
      {"no end tag: at the very start", " <a:1>x", "<mode:5>PSK31 ", "<mode:5>PSK31  <a:1>x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Record record(row.before);
    record.AppendFields(row.piece);
    EXPECT_EQ(record.Text(), row.after);
    ExpectAnswersAsFresh(record);
  }
}

TEST(Record, SoundWhenEveryValueLiesWithinAndHoldsNoTag) {
  struct Row {
    const char* name;
    const char* text;
    bool sound;
  } rows[] = {
      {"ordinary", " <call:5>QX2AA <comment:3>a<b <eor>", true},
      {"trailing spaces in a value", " <qth:10>Riverton   <eor>", true},
      {"value runs into eor", " <notes:8>Tom <eor>", false},
      {"value runs past the end", " <call:20>QX2AA <eor>", false},
      {"value swallows the end tag", " <call:9>QX2 <eor>", false},
      {"value covers a field tag", " <notes:20>Tom <comment:5>hello 123 <eor>", false},
      {"value holds a stray <", " <comment:5><<<<< <eor>", true},
      {"value holds an end tag in capitals", " <comment:5><EOR> <eor>", false},
      {"value holds half an end tag", " <comment:3><eo <eor>", true},
      {"no fields", " junk <eor>", true},
      {"no end tag", " <call:5>QX2AA", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Record(row.text).Sound(), row.sound);
    EXPECT_EQ(PlainSound(row.text), row.sound);
  }
}

// The source handed to the record as the record loop hands it over, a piece at a time: what a
// call leaves waits in front of the next piece, and the last call is final. Returns what the
// record left of the source.
std::string GatherInPieces(Record& record, std::string_view source,
                           const std::vector<std::size_t>& sizes, SourceLines& lines) {
  std::string pending;
  std::size_t at = 0;
  for (std::size_t i = 0; !record.Ended(); ++i) {
    const std::size_t size = i < sizes.size() ? sizes[i] : source.size();
    pending.append(source.substr(at, size));
    at = std::min(source.size(), at + size);
    pending.erase(0, record.Gather(pending, at == source.size(), lines));
    if (at == source.size() && !record.Ended()) {
      pending.erase(0, record.Gather(pending, true, lines));
      break;
    }
  }
  return pending + std::string(source.substr(at));
}

// Gathered from the source's lines: a line break inside a value is the value's own bytes,
// outside one a space; a tag cut apart by the pieces is read whole; lines are counted for
// messages; the record ends with the line of its end tag.
TEST(Record, GatheringReadsLinesAsTheyCome) {
  const std::string source =
      "<call:5>QX2AA <notes:12>Tom\r\nRiverto <band:3>20M <comment:4>a<\r\n\n<mode:3>SSB <eor> "
      "tail\r\n<call:5>QX3BB <eor>";
  const std::string text =
      " <call:5>QX2AA <notes:12>Tom\r\nRiverto <band:3>20M <comment:4>a<\r\n <mode:3>SSB <eor> "
      "tail";
  const std::vector<std::size_t> cuts[] = {
      {source.size()}, {34, 5, 3, 20}, {29, 1, 1}, {70, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
  for (const auto& sizes : cuts) {
    SCOPED_TRACE(sizes.front());
    Record record;
    SourceLines lines{6, true};
    EXPECT_EQ(GatherInPieces(record, source, sizes, lines), "<call:5>QX3BB <eor>");
    ASSERT_TRUE(record.Ended());
    EXPECT_EQ(lines.line, 10);
    EXPECT_TRUE(lines.atLineStart);
    record.Finish();
    ASSERT_EQ(record.Text(), text);
    EXPECT_EQ(record.FirstLine(), 7);
    struct Row {
      const char* tag;
      std::int64_t line;
    } rows[] = {{"<call:", 7}, {"<notes:", 7}, {"<band:", 8}, {"<comment:", 8}, {"<mode:", 10}};
    for (const Row& row : rows) {
      SCOPED_TRACE(row.tag);
      const Field* field = nullptr;
      for (const LookedUp& looked : kLookedUp) {
        if (std::string_view(looked.tag) == row.tag) field = record.Find(looked.kind);
      }
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(record.PositionOf(*field), text.find(row.tag));
      EXPECT_EQ(record.LineOf(*field), row.line);
    }
    EXPECT_TRUE(record.Sound());
    ExpectAnswersAsFresh(record);
  }
}

// Where a record ends: what follows its end tag on the line up to the next "<" is its own, the
// line's end is no one's, and a line break that nothing follows starts no line. Once a "<"
// stood in a value, the line's first "<eor>" counts, also one in a value.
TEST(Record, ARecordEndsWithItsEndTagsLine) {
  struct Row {
    const char* name;
    const char* source;
    const char* text;
    const char* left;
    bool ended;
  } rows[] = {
      {"the rest of the line", "<call:5>QX2AA <eor> tail\r\nnext", " <call:5>QX2AA <eor> tail",
       "next", true},
      {"up to the next <", "<call:5>QX2AA <eor> <call:5>QX3BB <comm", " <call:5>QX2AA <eor> ",
       "<call:5>QX3BB <comm", true},
      {"CR alone ends a line", "<call:5>QX2AA <eor>\rnext", " <call:5>QX2AA <eor>", "next", true},
      {"an <eor> in a value, once a < stood in one",
       "<comment:10><eor> abc <call:5>QX2AA <eor>\r\n", " <comment:10><eor> abc ",
       "<call:5>QX2AA <eor>\r\n", true},
      {"an <eor> in a value ends the record at its line's end",
       "<notes:1><<comment:7>x<eor>y\r\n<call:5>QX2AA <eor>", " <notes:1><<comment:7>x<eor>y",
       "<call:5>QX2AA <eor>", true},
      {"a < in a value and the <eor> after it", "<comment:3>a<b <eor>\r\n", " <comment:3>a<b <eor>",
       "", true},
      {"an empty line before the record", "\r\n<call:5>QX2AA\r\n<eor>", "  <call:5>QX2AA <eor>", "",
       true},
      {"a line break at the end of the input starts no line", "<call:5>QX2AA\r\n", " <call:5>QX2AA",
       "", false},
      {"nor one in a value", "<comment:9>abc\r\n", " <comment:9>abc", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (std::size_t piece = 1; piece <= std::string_view(row.source).size(); ++piece) {
      SCOPED_TRACE(piece);
      Record record;
      SourceLines lines;
      const std::vector<std::size_t> sizes(std::string_view(row.source).size(), piece);
      EXPECT_EQ(GatherInPieces(record, row.source, sizes, lines), row.left);
      EXPECT_EQ(record.Ended(), row.ended);
      EXPECT_EQ(record.Text(), row.text);
      ExpectAnswersAsFresh(record);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// A tag longer than a piece waits for the rest in the text, not in the source, and reads as a
// tag, or as a stray "<", as it would whole.
TEST(Record, ALongTagCutShortReadsAsWhole) {
  const std::string name(100, 'a');
  const std::string zeros(100, '0');
  struct Row {
    const char* name;
    std::string source;
  } rows[] = {
      {"a long name", "<call:5>QX2AA <" + name + ":3>abc <eor>"},
      {"leading zeros", "<call:5>QX2AA <comment:" + zeros + "5>hello <eor>"},
      {"a long name and a type", "<" + name + ":3:S>abc <band:3>20M <eor>"},
      {"a long name broken by a space", "<" + name + " x <mode:3>PSK <eor>"},
      {"a looked-up stray", "<comment:" + zeros + "x <notes:3>Tom <eor>"},
      {"broken by a <", "<" + name + "<call:5>QX2AA <eor>"},
      {"broken by a line end", "<" + name + "\r\n<call:5>QX2AA <eor>"},
      {"cut short by the input's end", "<call:5>QX2AA <comment:" + zeros},
      {"a long name then >", "<" + name + "> <call:5>QX2AA <eor>"},
      // Once a value held a "<", an "<eor>" in a value ends the record at the next "<", which
      // a long tag cut short may be.
      {"after an <eor> in a value", "<a:3>x<y <b:9>p <eor> q <" + name + ":1>x <eor>"},
      {"after an <eor> in a value, further on",
       "<a:3>x<y <b:9>p <eor> q <c:1>z <" + name + ":1>x <eor>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Record whole;
    SourceLines wholeLines;
    const std::string left = GatherInPieces(whole, row.source, {}, wholeLines);
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{65}, std::size_t{100}}) {
      SCOPED_TRACE(piece);
      Record record;
      SourceLines lines;
      EXPECT_EQ(GatherInPieces(record, row.source,
                               std::vector<std::size_t>(row.source.size(), piece), lines),
                left);
      EXPECT_EQ(record.Ended(), whole.Ended());
      ASSERT_EQ(record.Text(), whole.Text());
      EXPECT_EQ(KeptLts(record), KeptLts(whole));
      ExpectAnswersAsFresh(record);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  // Whatever its length, the source is asked to keep no more of it than a short tag.
  const std::string source = "<call:5>QX2AA <" + std::string(100000, 'a') + ":1>x <eor>";
  Record record;
  SourceLines lines;
  std::string pending;
  for (std::size_t at = 0; at < source.size(); at += 1000) {
    pending.append(std::string_view(source).substr(at, 1000));
    pending.erase(0, record.Gather(pending, at + 1000 >= source.size(), lines));
    ASSERT_LE(pending.size(), 64U);
  }
  EXPECT_TRUE(record.Ended());
  EXPECT_EQ(KeptLts(record), PlainLts(record.Text()));
}

// A field left as it stands is named by where it stood when the record came, and its line,
// also after the steps cut fields out in front of it and the text was read afresh.
TEST(Record, AFieldKeepsItsPlaceAndLineThroughCuts) {
  const std::string before =
      " <comment:5>hello <call:5>QX2AA <notes: 3>Tom <mode:x>PSK\r\n <band:x> <eor>";
  Record record;
  SourceLines lines{9, true};
  (void)record.Gather(std::string_view(before).substr(1), true, lines);
  record.Finish();
  ASSERT_EQ(record.Text(),
            " <comment:5>hello <call:5>QX2AA <notes: 3>Tom <mode:x>PSK  <band:x> <eor>");
  record.RemoveField(*record.Find(FieldClass::kComment), {1, 5});
  // A stray read as a field: the text is read afresh after its cut.
  const Field* notes = record.Find(FieldClass::kNotes);
  ASSERT_NE(notes, nullptr);
  const auto length = record.ReadFieldLength(*notes, LengthForm::kOneOrTwoDigits);
  ASSERT_TRUE(length.has_value());
  record.RemoveField(*notes, *length);
  record.AppendField(FieldClass::kComment, "hello");
  const std::string gathered =
      " <comment:5>hello <call:5>QX2AA <notes: 3>Tom <mode:x>PSK  <band:x> <eor>";
  struct Row {
    FieldClass kind;
    const char* tag;
    std::int64_t line;
  } rows[] = {{FieldClass::kMode, "<mode:", 10},
              {FieldClass::kCall, "<call:", 10},
              {FieldClass::kBand, "<band:", 11}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    const Field* field = record.Find(row.kind);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(record.PlaceOf(*field), gathered.find(row.tag));
    EXPECT_EQ(record.LineOf(*field), row.line);
  }
  EXPECT_EQ(record.Text(), "  <call:5>QX2AA  <mode:x>PSK  <band:x> <comment:5>hello <eor>");
}

// One line's text gathered as the run gathers a long line: a megabyte at a time.
Record GatheredByMegabytes(std::string_view text) {
  Record record;
  SourceLines lines;
  (void)GatherInPieces(record, text, std::vector<std::size_t>(text.size() >> 20, 1u << 20), lines);
  return record;
}

// A large record answers as a small one does.
TEST(Record, ALargeRecordAnswersAsASmallOneDoes) {
  const std::string filler(9u << 20, 'x');
  const std::string text =
      "<app_x_memo:" + std::to_string(filler.size() + 11) + ">" + filler +
      "<comment:x <call:5>QX2AA < <comment:5>hello <notes:3>Tom <x:9<mode:3>PSK> <band:3>20M <eor>";
  Record record = GatheredByMegabytes(text);
  record.Finish();
  ASSERT_EQ(record.Text(), " " + text);
  EXPECT_EQ(KeptLts(record), PlainLts(record.Text()));
  EXPECT_EQ(Found(record, FieldClass::kComment),
            static_cast<std::int64_t>(record.Text().find("<comment:5>hello")) + 1);
  EXPECT_TRUE(record.Sound());
  record.RemoveField(*record.Find(FieldClass::kComment), {1, 5});
  record.AppendField(FieldClass::kFreq, "14.025");
  EXPECT_EQ(Found(record, FieldClass::kNotes), PlainFind(record.Text(), "<notes:"));
  EXPECT_EQ(Found(record, FieldClass::kEndTag), PlainFind(record.Text(), "<eor>"));
  EXPECT_EQ(KeptLts(record), PlainLts(record.Text()));
  EXPECT_TRUE(
      record.Text().ends_with("<  <notes:3>Tom <x:9<mode:3>PSK> <band:3>20M <freq:6>14.025 <eor>"));
  // A cut with no space in front may make a tag of what stands there: here "<x:9>" then
  // holds the band. The text is cut and read afresh.
  ASSERT_NE(record.Find(FieldClass::kBand), nullptr);
  record.RemoveField(*record.Find(FieldClass::kMode), {1, 3});
  EXPECT_TRUE(record.Text().ends_with("<  <notes:3>Tom <x:9> <band:3>20M <freq:6>14.025 <eor>"));
  EXPECT_EQ(record.Find(FieldClass::kBand), nullptr);
  EXPECT_EQ(Found(record, FieldClass::kFreq), PlainFind(record.Text(), "<freq:"));
  EXPECT_EQ(KeptLts(record), PlainLts(record.Text()));
}

// The last record of a log that never ends one is written as it came: it keeps no list, and
// reads its text afresh for what is asked of it.
TEST(Record, ALargeRecordWithoutAnEndReadsItsTextAfresh) {
  const std::string filler(3u << 20, 'x');
  const std::string text = "<app_x_memo:" + std::to_string(filler.size()) + ">" + filler +
                           " <comment:x <call:5>QX2AA < <comment:5>hello <notes:3>Tom";
  Record record = GatheredByMegabytes(text);
  ASSERT_FALSE(record.Ended());
  ASSERT_EQ(record.Text(), " " + text);
  EXPECT_EQ(KeptLts(record), PlainLts(record.Text()));
  for (const LookedUp& looked : kLookedUp) {
    const Field* field = record.Find(looked.kind);
    EXPECT_EQ(field == nullptr ? 0 : static_cast<std::int64_t>(field->at) + 1,
              PlainFind(record.Text(), looked.tag))
        << looked.tag;
  }
  EXPECT_EQ(record.ValueOf(FieldClass::kCall), "QX2AA");
  EXPECT_FALSE(record.HasOperatorName());
  Record withOperator = GatheredByMegabytes(text + " <Operator_2:5>QX7OP");
  EXPECT_TRUE(withOperator.HasOperatorName());
}

// Random record texts, gathered in random pieces and changed through the operations as the
// steps change them and in ways they never do: after every change the text is what the plain
// text primitives give, and the record answers every lookup as a fresh record of that text.
// A name's key is read eight bytes at a time where the text has eight: bytes on either side of
// each range of name characters, names of the looked-up classes in any case, and tags cut
// anywhere read as the plain reading reads them.
TEST(Record, NamesOfAnyBytesReadAsThePlainReading) {
  std::mt19937 random(77);
  const std::string_view bytes = "/09:@AZ[_`az{\x7f\x80\xb0\xc1\xdf\xff <>";
  const std::string_view names[] = {"comment", "QSO_DATE", "Operator", "operators", "eor",
                                    "band",    "tIME_on",  "qsl_via",  "a_9",       "notes"};
  const std::string_view ends[] = {":1>x", ":2:S>ab", ">", "", " ", ":", ":12"};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (auto count = 1 + random() % 5; count > 0; --count) {
      text += " <";
      if (random() % 2 == 0) {
        text += names[random() % std::size(names)];
      }
      for (auto extra = random() % 11; extra > 0; --extra) text += bytes[random() % bytes.size()];
      text += ends[random() % std::size(ends)];
    }
    SCOPED_TRACE("round " + std::to_string(round) + ": " + text);
    ExpectAnswersAsFresh(Record(text));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(Record, RandomChangesKeepAnswersAsAFreshReading) {
  std::mt19937 random(4242);
  const auto pick = [&random](const auto& items) -> const auto& {
    return items[random() % std::size(items)];
  };
  // Fields and stray text, then (mostly) an end tag and what may follow it on its line.
  const std::string fields[] = {
      " <a:1>x",
      " <b:2>yy",
      " <<",
      " junk",
      " <x:3>a<b",
      "  ",
      " <op:0>",
      " <a:12>",
      "<",
      " <operator:2>QX",
      " <operators",
      " <comment:7>x<eor>y",
      " <notes:6><a:1>b",
      " <band:3>20M",
      " <mode:3>PSK",
      " <comment:5:S>hello",
      " <band:>20M",
      " <Comment:12>hello world!",
      " <comment: 5>hello",
      " <comment:05>hello",
      " <notes:003>Tom",
      " <comment:2:S>hi",
      " <band:03>20M",
      " <comment:2147483648>",
      " <notes:100000>x",
      " <notes:x3>Tom",
      " <call:5",
      "34>",
      " <freq:1>7",
      " <eor:1>x",
      " <app_x_memo:5>a<eor",
      "> ",
      // A tag longer than a short one waits in the text when a piece cuts it; line breaks.
      " <" + std::string(70, 'n') + ":1>x",
      " <comment:" + std::string(70, '0') + "3>a<b",
      "\r\n",
      "\n",
  };
  const std::string ends[] = {" <eor>", " <EOR>", "<eor>"};
  const std::string tails[] = {" <eor>", " <<", " junk", "<", "> ", " <EOR>", " x<eor", " <a:"};
  const FieldClass kinds[] = {FieldClass::kComment, FieldClass::kNotes, FieldClass::kBand,
                              FieldClass::kMode, FieldClass::kCall};
  const FieldClass appendable[] = {FieldClass::kFreq, FieldClass::kOperator, FieldClass::kQslVia,
                                   FieldClass::kComment, FieldClass::kNotes};
  const std::string values[] = {"14.025", "", "x<eor>y", "<a:1>b", "  ", "<", "<<eor>"};
  const std::string appended[] = {"<mode:5>PSK31 ", "<mode:3>PSK <submode:5>PSK31 ", " ",
                                  "<a:1>x "};
  for (int round = 0; round < 20000; ++round) {
    std::string source;
    for (auto count = random() % 7; count > 0; --count) source += pick(fields);
    if (random() % 4 != 0) {
      source += pick(ends);
      for (auto count = random() % 3; count > 0; --count) source += pick(tails);
    }
    SCOPED_TRACE("round " + std::to_string(round) + ": " + source);

    Record record;
    if (random() % 2 == 0) {
      record = Record(source);
    } else {
      // Gathered from the source in pieces of any size: the same text as gathered whole.
      std::vector<std::size_t> sizes;
      for (std::size_t at = 0; at < source.size(); at += sizes.back()) {
        sizes.push_back(random() % 4 == 0 ? 60 + random() % 60 : 1 + random() % 9);
      }
      SourceLines lines;
      const std::string left = GatherInPieces(record, source, sizes, lines);
      Record whole;
      SourceLines wholeLines;
      ASSERT_EQ(GatherInPieces(whole, source, {}, wholeLines), left);
      ASSERT_EQ(whole.Text(), record.Text());
      ASSERT_EQ(whole.Ended(), record.Ended());
      record.Finish();
    }
    std::string plain = record.Text();
    ExpectAnswersAsFresh(record);
    if (::testing::Test::HasFatalFailure()) return;

    std::string log;
    for (int step = 0; step < 8; ++step) {
      const FieldClass kind = pick(kinds);
      const auto op = random() % 4;
      log += " | " + std::to_string(op) + " " + std::string(ClassName(kind)) + " on " + plain;
      SCOPED_TRACE(log);
      const Field* field = record.Find(kind);
      const auto p =
          static_cast<std::int64_t>(field == nullptr ? 0 : record.PositionOf(*field) + 1);
      const auto tagSize = static_cast<std::int64_t>(ClassName(kind).size()) + 2;
      switch (op) {
        case 0: {
          // As a step cuts a field out: the length as the record reads it.
          if (field == nullptr) break;
          const LengthForm form =
              random() % 2 == 0 ? LengthForm::kOneDigit : LengthForm::kOneOrTwoDigits;
          const auto length = record.ReadFieldLength(*field, form);
          // The list's answer for a plain tag is the reading of its text.
          const auto read = ReadFieldLength(
              std::string_view(plain).substr(static_cast<std::size_t>(p - 1 + tagSize)), form);
          ASSERT_EQ(length.has_value(), read.has_value());
          if (!length) break;
          ASSERT_EQ(length->digits, read->digits);
          ASSERT_EQ(length->length, read->length);
          ASSERT_EQ(record.FieldValue(*field, *length),
                    Copy(plain, p + tagSize + length->digits + 1, length->length));
          record.RemoveField(*field, *length);
          Delete(plain, p, tagSize + length->digits + 1 + length->length);
          break;
        }
        case 1: {
          // Any length: what is cut is then not always one whole field.
          if (field == nullptr) break;
          const FieldLength length{1 + static_cast<std::int32_t>(random() % 2),
                                   static_cast<std::int32_t>(random() % 12)};
          record.RemoveField(*field, length);
          Delete(plain, p, tagSize + length.digits + 1 + length.length);
          break;
        }
        case 2: {
          const FieldClass appendedKind = pick(appendable);
          const std::string& value = pick(values);
          record.AppendField(appendedKind, value);
          if (Copy(plain, PlainFind(plain, "<eor>") - 1, 1) != " ") {
            Insert(" ", plain, PlainFind(plain, "<eor>"));
          }
          Insert(FieldText(ClassName(appendedKind), value), plain, PlainFind(plain, "<eor>"));
          break;
        }
        case 3: {
          // As the mode step puts its fields in front of the end tag.
          const std::string& piece = pick(appended);
          record.AppendFields(piece);
          Insert(piece, plain, PlainFind(plain, "<eor>"));
          break;
        }
      }
      ASSERT_EQ(record.Text(), plain);
      ExpectAnswersAsFresh(record);
      if (::testing::Test::HasFatalFailure()) return;
    }
    // Settled, as the writer settles it: the same text, and its fields found where they stand.
    record.Settle();
    ASSERT_EQ(record.Gathered(), plain);
    ASSERT_EQ(KeptLts(record), PlainLts(plain));
    for (const LookedUp& looked : kLookedUp) {
      ASSERT_EQ(Found(record, looked.kind), PlainFind(plain, looked.tag)) << looked.tag;
    }
  }
}

}  // namespace
}  // namespace qsomend
