// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "tests/engine/expect_error.h"

namespace qsomend {
namespace {

// Pins down the string helpers of engine/text.h: searching, copying, deleting, inserting,
// trimming, case folding and number conversion. Positions count from one, which leaves zero free
// to mean that nothing was found. Fixed cases spell out the edges, in tables whose rows set a
// trace so that a failure names its row, while a random test compares the searches with
// std::string_view::find. The tests share no state, so they can run in any order.
TEST(Text, SearchIsOneBasedExactAndZeroWhenNothingFound) {
  EXPECT_EQ(Search("b", "abcb"), 2);
  EXPECT_EQ(Search("B", "abcb"), 0);
  EXPECT_EQ(Search("", "abc"), 0);
  EXPECT_EQ(Search("a", ""), 0);
  EXPECT_EQ(SearchNoCase("<eor>", "x<EoR>"), 2);
  EXPECT_EQ(SearchNoCase("\xe4", "\xc4"), 0) << "only A-Z fold";
  EXPECT_EQ(SearchNoCase("@", "`"), 0) << "only A-Z fold";
  EXPECT_EQ(SearchNoCase("khz", "14,025kHZ"), 7) << "a match that ends the text";
  EXPECT_EQ(SearchNoCase("via ", "vIa.VIA "), 5) << "the first whole match";
  EXPECT_EQ(SearchNoCase("khz", "kh"), 0);
  EXPECT_EQ(Search("b", "abcb", 3), 4);
  EXPECT_EQ(Search("b", "abcb", 0), 2) << "a start below one counts as one";
  EXPECT_EQ(Search("b", "abcb", 5), 0);
}

// The searches read byte by byte and fold by one bit test; the plain reading is the library's
// search, on a lower-cased copy for SearchNoCase. Bytes around the folded ones ("@" and "`",
// "[" and "{", 0xC4 and 0xE4) and patterns that begin with them or with a letter.
TEST(Text, SearchesAgreeWithTheLibrarySearchOnRandomTexts) {
  // The fixed seed gives the same texts on every run, so a failing round can be repeated.
  std::mt19937 random(5);
  // Bytes that differ from others in bit 0x20 alone, which folding sets, and in bit 0x01.
  const std::string bytes = "aAbB@`[{zZ \xc4\xe4.<\x1c=\x01";
  // The length runs from 0 to most inclusive, so empty patterns and empty haystacks come up too.
  const auto text = [&](std::size_t most) {
    std::string out;
    for (auto count = random() % (most + 1); count > 0; --count) {
      out += bytes[random() % bytes.size()];
    }
    return out;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string haystack = text(round % 2 == 0 ? 12 : 40);
    const std::string pattern = text(3);
    // From -1 to one past the haystack's size: for 4 bytes, -1 to 5. The cast comes before the
    // subtraction, which must be signed to reach -1.
    const auto from = static_cast<std::int64_t>(random() % (haystack.size() + 3)) - 1;
    SCOPED_TRACE("'" + pattern + "' in '" + haystack + "' from " + std::to_string(from));
    const auto plain = [](std::string_view p, std::string_view t, std::int64_t start) {
      // An empty pattern has to be caught here, because find would report it as a match at the
      // start offset.
      if (p.empty() || t.empty() || start > static_cast<std::int64_t>(t.size())) {
        return std::int64_t{0};
      }
      // Turns the one-based start into find's offset and the result back: "b" in "abcb" from 3
      // searches at offset 2, finds 3 and gives 4.
      const auto found = t.find(p, static_cast<std::size_t>(std::max<std::int64_t>(start, 1) - 1));
      return found == std::string_view::npos ? std::int64_t{0}
                                             : static_cast<std::int64_t>(found) + 1;
    };
    ASSERT_EQ(Search(pattern, haystack, from), plain(pattern, haystack, from));
    const std::string lower = LowerCase(pattern);
    // The pattern is lower-cased before the call, and the haystack is passed with its case as
    // drawn.
    ASSERT_EQ(SearchNoCase(lower, haystack), plain(lower, LowerCase(haystack), 1));
  }
}

// Raising a low start to one does not shorten the count: start 0 with count 2 gives "ab", not "a".
TEST(Text, CopyClampsLikeTheOldRuntime) {
  struct Row {
    const char* name;
    std::int64_t start, count;
    const char* expected;
  } rows[] = {
      {"plain", 2, 3, "bcd"},
      {"start below one keeps the count", 0, 2, "ab"},
      {"negative start", -5, 1, "a"},
      {"past the end", 7, 1, ""},
      {"zero count", 2, 0, ""},
      {"negative count", 2, -1, ""},
      {"count runs past the end", 5, 10, "ef"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Copy("abcdef", row.start, row.count), row.expected);
  }
}

// Unlike Copy, Delete does not raise a start below one: it leaves the text whole. A count that is
// too long still removes what there is, so 5 with 99 drops "ef".
TEST(Text, DeleteAndInsertIgnoreOutOfRangeArguments) {
  struct Row {
    const char* name;
    std::int64_t start, count;
    const char* expected;
  } deletes[] = {
      {"middle", 2, 2, "adef"},      {"start below one", 0, 2, "abcdef"},
      {"beyond", 7, 1, "abcdef"},    {"zero count", 3, 0, "abcdef"},
      {"to the end", 5, 99, "abcd"},
  };
  for (const Row& row : deletes) {
    SCOPED_TRACE(row.name);
    std::string text = "abcdef";
    Delete(text, row.start, row.count);
    EXPECT_EQ(text, row.expected);
  }
  // These inserts build on one another, so their order matters. The new text goes before the given
  // position; a position below one means the front, and one past the end appends.
  std::string text = "abc";
  Insert("X", text, 2);
  EXPECT_EQ(text, "aXbc");
  Insert("S", text, -3);
  EXPECT_EQ(text, "SaXbc");
  Insert("E", text, 99);
  EXPECT_EQ(text, "SaXbcE");
  Insert("", text, 2);
  EXPECT_EQ(text, "SaXbcE");
}

// Only the space character is trimmed, at both ends.
TEST(Text, TrimSpaces) {
  struct Row {
    const char* text;
    const char* trimmed;
  } rows[] = {
      {"  tnx  73  ", "tnx  73"}, {"   ", ""}, {"", ""}, {"\xa0tnx\xa0", "\xa0tnx\xa0"},
      {"\ttnx\r\n", "\ttnx\r\n"}, {" x", "x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(TrimSpaces(row.text), row.trimmed);
  }
}

// 0xC4 and 0xE4 differ by bit 0x20 just as "A" and "a" do, so folding that bit without a range
// check would fail here.
TEST(Text, CaseFoldingTouchesOnlyAsciiLetters) {
  EXPECT_EQ(LowerCase("AbZ9\xc4\xe4<"), "abz9\xc4\xe4<");
  EXPECT_EQ(UpperCase("qx2ab/p\xe4"), "QX2AB/P\xe4");
}

// Leading spaces, then a sign, then "$", "x" or "0x" for hexadecimal. Hexadecimal digits may fill
// all 32 bits, so $FFFFFFFF reads as -1, while decimals must fit the signed range.
TEST(Text, NumberConversionAcceptsWhatTheRulesAccept) {
  struct Row {
    const char* text;
    std::int32_t value;
  } accepted[] = {
      {"7", 7},
      {"07", 7},
      {" 7", 7},
      {"+7", 7},
      {"-12", -12},
      {"$1F", 31},
      {"x10", 16},
      {"0X10", 16},
      {"-$10", -16},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"$FFFFFFFF", -1},
      {"0", 0},
      {"X2A62A666", 711108198},
  };
  for (const Row& row : accepted) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ConvertNumber(row.text), row.value);
  }
}

// Spaces may lead but not trail, a tab is not skipped, and a sign or prefix needs a digit right
// after it. The message quotes the text exactly as given, blanks included.
TEST(Text, NumberConversionRefusesWithTheExactMessage) {
  for (const char* text : {"7>", "7 ", "", ">", "+", "$", "0x", "2147483648", "1e3",
                           "5:", "$100000000", "\t7", "- 7", "9ZZZZZZZZ"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(testing::ErrorOf([&] { (void)ConvertNumber(text); }),
              "'" + std::string(text) + "' is not a valid integer value");
  }
}

TEST(Text, NumberTextIsPlainDecimal) {
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(-1), "-1");
  EXPECT_EQ(NumberText(123456), "123456");
}

}  // namespace
}  // namespace qsomend
