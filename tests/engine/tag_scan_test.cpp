/*
 * Checks the tag parser and the tag index against simpler answers. Tables fix the results for
 * chosen texts, while seeded random loops compare with a slow reference: a byte-by-byte parser for
 * single tags, a linear comparison for searches, and a fresh Build for an index that was grown or
 * edited. Grown indexes go through Reset, Extend with the whole text so far, then Finish; edited
 * ones are told of a change once the text already holds it.
 */
#include "engine/tag_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/tag_index.h"
#include "engine/text.h"

namespace qsomend {
namespace {

// Both indexes hold the same entries.
void ExpectSameEntries(const TagIndex& kept, const TagIndex& fresh) {
  // The sizes must agree before one i can index both lists. A fatal failure returns from this
  // helper only, so the calling test goes on.
  ASSERT_EQ(kept.Entries().size(), fresh.Entries().size());
  for (std::size_t i = 0; i < fresh.Entries().size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(kept.Entries()[i].at, fresh.Entries()[i].at);
    ASSERT_EQ(kept.Entries()[i].tagLength, fresh.Entries()[i].tagLength);
    ASSERT_EQ(kept.Entries()[i].valueLength, fresh.Entries()[i].valueLength);
  }
}

// Text that breaks the grammar is kNotTag, while text that merely stops too early is kIncomplete:
// "<call:>" against "<call:5". The length covers both brackets, so "<QSO_DATE:08:D>" gives 15, and
// its 08 reads as 8.
TEST(TagScan, WellFormedFieldTags) {
  struct Row {
    const char* text;
    TagParse parse;
    std::size_t length;
    std::uint64_t value;
  } rows[] = {
      {"<call:5>", TagParse::kTag, 8, 5},     {"<QSO_DATE:08:D>", TagParse::kTag, 15, 8},
      {"<a1_:0>", TagParse::kTag, 7, 0},      {"<eor>", TagParse::kNotTag, 0, 0},
      {"<:5>", TagParse::kNotTag, 0, 0},      {"<call:>", TagParse::kNotTag, 0, 0},
      {"<call:5:>", TagParse::kNotTag, 0, 0}, {"<call:5:SS>", TagParse::kNotTag, 0, 0},
      {"<call 5>", TagParse::kNotTag, 0, 0},  {"<call:5", TagParse::kIncomplete, 0, 0},
      {"<call", TagParse::kIncomplete, 0, 0}, {"<call:5:S", TagParse::kIncomplete, 0, 0},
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
  // The number does not fit in 64 bits, yet the text is still a tag: its value length is capped
  // instead of wrapping round to a small one.
  ASSERT_EQ(ParseFieldTag("<a:99999999999999999999999>", 0, huge), TagParse::kTag);
  EXPECT_EQ(huge.valueLength, kHugeLength);
}

// The field tag grammar read byte by byte, the plainest way: "<NAME:DIGITS>" or
// "<NAME:DIGITS:T>", and kIncomplete where the text ends before the reading is decided.
TagParse PlainParse(std::string_view text, std::size_t at, FieldTag& tag) {
  const auto isName = [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; };
  // The byte at the start position is taken to be "<" and is skipped without a look, so callers
  // must make sure of it.
  std::size_t i = at + 1;
  while (i < text.size() && isName(text[i])) ++i;
  if (i == text.size()) return TagParse::kIncomplete;
  if (i == at + 1 || text[i] != ':') return TagParse::kNotTag;
  const std::size_t digits = ++i;
  std::uint64_t length = 0;
  while (i < text.size() && IsDigit(text[i])) {
    // The cap is applied after every digit, so the next multiplication starts from kHugeLength at
    // most, however long the run of digits.
    length = std::min<std::uint64_t>(length * 10 + static_cast<std::uint64_t>(text[i] - '0'),
                                     kHugeLength);
    ++i;
  }
  if (i == text.size()) return TagParse::kIncomplete;
  if (i == digits) return TagParse::kNotTag;
  if (text[i] == ':') {
    if (i + 1 == text.size()) return TagParse::kIncomplete;
    if (!IsAsciiLetter(text[i + 1])) return TagParse::kNotTag;
    if (i + 2 == text.size()) return TagParse::kIncomplete;
    if (text[i + 2] != '>') return TagParse::kNotTag;
    // Moves i from the second colon to the ">", so the length below comes out right for both
    // forms: in "<a:1:S>" i goes from 4 to 6 and the length is 7.
    i += 2;
  } else if (text[i] != '>') {
    return TagParse::kNotTag;
  }
  tag.length = i + 1 - at;
  tag.valueLength = length;
  return TagParse::kTag;
}

// Tags are read sixteen bytes at a time where the text allows: every reading must be the
// plain one, at every place, whatever stands around it.
TEST(TagScan, FieldTagsReadAsThePlainGrammarSays) {
  std::mt19937 random(1616);
  const std::string alphabet = "<<:::>>>aZ_09 5\xC1\x1A";
  const std::string shapes[] = {"<call:5>",
                                "<qso_date:8>",
                                "<comment:123>",
                                "<a:1:S>",
                                "<name_with_more_than_16:2>",
                                "<x:00000000000000000001>"};
  for (int round = 0; round < 200000; ++round) {
    std::string text;
    if (round % 2 == 0) text = shapes[random() % std::size(shapes)];
    const std::size_t extra = random() % 24;
    for (std::size_t i = 0; i < extra; ++i) {
      const char c = alphabet[random() % alphabet.size()];
      if (random() % 3 == 0 && !text.empty()) {
        text[random() % text.size()] = c;
      } else {
        text += c;
      }
    }
    // An overwrite may have hit the first byte, and odd rounds start from nothing. PlainParse
    // assumes a "<" at position 0, so "acall:5>" becomes "<acall:5>".
    if (text.empty() || text[0] != '<') text.insert(text.begin(), '<');
    const std::size_t at = 0;
    FieldTag mine;
    FieldTag plain;
    const TagParse expected = PlainParse(text, at, plain);
    SCOPED_TRACE(text);
    ASSERT_EQ(ParseFieldTag(text, at, mine), expected);
    if (expected == TagParse::kTag) {
      ASSERT_EQ(mine.length, plain.length);
      ASSERT_EQ(mine.valueLength, plain.valueLength);
    }
  }
}

TEST(TagScan, ANameEndsAtItsFirstOtherByteWhateverTheByte) {
  // Names long enough to be read sixteen bytes at a time, cut by every byte value at every
  // place: only letters, digits and "_" keep the tag whole.
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    const bool nameChar = IsAsciiLetter(c) || IsDigit(c) || c == '_';
    for (std::size_t place = 0; place < 40; ++place) {
      // A ":" put into the name spoils the tag too, since it leaves either no name before it or no
      // digit after it.
      std::string text = "<" + std::string(40, 'q') + ":3>abc";
      text[1 + place] = c;
      FieldTag tag;
      SCOPED_TRACE(testing::Message() << "byte " << value << " at " << place);
      ASSERT_EQ(ParseFieldTag(text, 0, tag), nameChar ? TagParse::kTag : TagParse::kNotTag);
      if (nameChar) {
        ASSERT_EQ(tag.length, 44U);
      }
    }
  }
  // The colon is found wherever the name ends.
  for (std::size_t length = 1; length < 40; ++length) {
    const std::string text = "<" + std::string(length, 'Z') + ":12>" + std::string(30, 'x');
    FieldTag tag;
    ASSERT_EQ(ParseFieldTag(text, 0, tag), TagParse::kTag) << length;
    EXPECT_EQ(tag.length, length + 5);
    EXPECT_EQ(tag.valueLength, 12U);
  }
}

// A "<" inside a value does no harm by itself; the value is unsound when it covers a field tag,
// reaches into the end tag or runs past the text. "<notes:8>" takes "Tom <eor", one byte short of
// the whole end tag, and is already unsound.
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

TEST(TagIndex, GrowingTextIsScannedAsTheWholeTextWouldBe) {
  TagIndex index;
  index.Reset();
  std::string text = " <notes:12>Tom";
  index.Extend(text);
  // Three of the twelve bytes of the value are there. The next piece brings nine more, and a value
  // that is exactly full no longer counts as open.
  EXPECT_TRUE(index.InsideValue());
  text += "\r\nRiverto";
  index.Extend(text);
  EXPECT_FALSE(index.InsideValue());
  text += " <comment:1";  // a tag cut short is decided by what follows
  index.Extend(text);
  EXPECT_FALSE(index.InsideValue());
  text += "0>x";
  index.Extend(text);
  EXPECT_TRUE(index.InsideValue());
  text += " <eor> <a";
  // Finish takes the last text in place of another Extend. The open value is now "x <eor> <a",
  // exactly its ten bytes.
  index.Finish(text);
  TagIndex whole;
  whole.Build(text);
  ExpectSameEntries(index, whole);
}

TEST(TagIndex, EditsRescanOnlyUntilTheScanMeetsItself) {
  struct Row {
    const char* name;
    std::string before;
    std::size_t at, removed;
    std::string inserted;
  } rows[] = {
      {"remove a field", " <a:1>x <comment:3>abc <b:1>y <eor>", 8, 14, ""},
      {"insert before the end", " <a:1>x <eor>", 8, 0, "<freq:6>14.025 "},
      {"removal makes a new tag", " <<x:1>y:3>a<b <c:1>z <eor>", 2, 5, ""},
      {"insertion swallows later tags", " <a:1>x <b:1>y <eor>", 8, 0, "<n:9>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TagIndex index;
    index.Build(row.before);
    std::string after = row.before;
    after.replace(row.at, row.removed, row.inserted);
    // Edited gets the text after the change, with the removed length measured in the old text. In
    // the third row, taking five bytes at 2 leaves "<y:3>", whose value "a<b" now hides a "<". In
    // the fourth, "<n:9>" takes "<b:1>y <e", so the end tag is swallowed as well.
    index.Edited(after, row.at, row.removed, row.inserted.size());
    TagIndex whole;
    whole.Build(after);
    ExpectSameEntries(index, whole);
  }
}

}  // namespace
}  // namespace qsomend

namespace qsomend {
namespace {

// Random texts over the characters that matter to the scan, edited at outside positions as
// the transformations edit: the kept index must equal a fresh scan.
TEST(TagIndex, RandomEditsAgreeWithAFreshScan) {
  std::mt19937 random(20261216);
  const std::string alphabet = "<<<>:a_1 2S";
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    TagIndex index;
    index.Build(text);
    if (index.Entries().empty()) continue;
    const std::size_t at = index.Entries()[random() % index.Entries().size()].at;
    // About half the rounds only insert. The + 1 lets a removal reach the very end of the text and
    // keeps the divisor above zero.
    const std::size_t removed = random() % 2 == 0 ? 0 : random() % (text.size() - at + 1);
    std::string inserted(random() % 8, ' ');
    for (char& c : inserted) c = alphabet[random() % alphabet.size()];
    text.replace(at, removed, inserted);
    index.Edited(text, at, removed, inserted.size());
    TagIndex whole;
    whole.Build(text);
    SCOPED_TRACE(text);
    ExpectSameEntries(index, whole);
  }
}

// Find passes over entries by their next character; it must answer as comparing the texts does.
TEST(TagIndex, FindAnswersAsAComparisonOfTheTexts) {
  std::mt19937 random(31);
  const std::string alphabet = std::string("<<<>:aAb_1 S\xC1") + '\0';
  const std::string tags[] = {"<",         "<a",      "<a:",  "<ab:",   "<eor>",
                              "<a_b",      "<aaaa",   "<1:",  "<b:1>",  "<aaaaaaa:",
                              "<aaaaaaaa", "<a \xC1", "<ab<", "<a:1>a", "<aaaaaaaaa"};
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    TagIndex index;
    index.Build(text);
    for (const std::string& tag : tags) {
      // The expected answer is the first entry, in order, whose text starts with the tag in any
      // case; a match that is not at an entry does not count.
      std::size_t expected = std::string_view::npos;
      for (const TagIndex::Entry& entry : index.Entries()) {
        if (StartsWithNoCase(text, entry.at, tag)) {
          expected = entry.at;
          break;
        }
      }
      SCOPED_TRACE(testing::Message() << "'" << text << "' '" << tag << "'");
      ASSERT_EQ(index.Find(text, tag), expected);
    }
  }
}

TEST(TagIndex, RandomGrowthAgreesWithAFreshScan) {
  std::mt19937 random(7);
  const std::string alphabet = "<<>:a1 S";
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    TagIndex index;
    index.Reset();
    const int pieces = 1 + static_cast<int>(random() % 5);
    for (int piece = 0; piece < pieces; ++piece) {
      // Extend runs before each piece is added, so it first sees an empty text, and the last piece
      // is seen by Finish alone. An empty piece makes the following call see an unchanged text.
      index.Extend(text);
      std::string more(random() % 10, ' ');
      for (char& c : more) c = alphabet[random() % alphabet.size()];
      text += more;
    }
    index.Finish(text);
    TagIndex whole;
    whole.Build(text);
    SCOPED_TRACE(text);
    ExpectSameEntries(index, whole);
  }
}

TEST(TagScan, FindEndTagFindsTheFirstEndTagInAnyCase) {
  std::mt19937 random(99);
  const std::string alphabet = "<<eEoOrR> x";
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 70, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    const std::size_t from = text.empty() ? 0 : random() % text.size();
    const std::int64_t expected = SearchNoCase("<eor>", std::string_view(text).substr(from));
    SCOPED_TRACE(text);
    // SearchNoCase counts from 1 within the cut text and gives 0 for no match, so one is taken off
    // and the start added back: a start of 10 and an answer of 3 mean position 12.
    ASSERT_EQ(FindEndTag(text, from), expected == 0
                                          ? std::string_view::npos
                                          : from + static_cast<std::size_t>(expected - 1));
  }
}

TEST(TagScan, CountLtCountsEveryLessThanSign) {
  std::mt19937 random(5);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 5000, 'x');
    std::size_t expected = 0;
    for (char& c : text) {
      if (random() % 7 == 0) {
        c = '<';
        ++expected;
      }
    }
    ASSERT_EQ(CountLt(text), expected);
  }
  // Here every byte is a "<", 4800 in all. Each of the sixteen places in a block sees 300 of them,
  // more than a one-byte counter can hold.
  EXPECT_EQ(CountLt(std::string(300 * 16, '<')), 300U * 16);
}

}  // namespace
}  // namespace qsomend
