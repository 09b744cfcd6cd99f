// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/text_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace qsomend {
namespace {

// The plain form: the items sorted by (text, item).
std::vector<std::size_t> PlainOrder(const std::vector<std::string>& texts, bool descending) {
  std::vector<std::size_t> items(texts.size());
  std::iota(items.begin(), items.end(), std::size_t{0});
  std::sort(items.begin(), items.end(), [&](std::size_t a, std::size_t b) {
    // compare() takes bytes as unsigned and puts a prefix before the longer text, so "\xff"
    // follows "b" and "a" precedes "a\0".
    const int order = texts[a].compare(texts[b]);
    if (order != 0) return descending ? order > 0 : order < 0;
    // Ties go by ascending item in both directions; std::sort is not stable, so without this equal
    // texts could come out in any order.
    return a < b;
  });
  return items;
}

std::vector<std::size_t> Ordered(const std::vector<std::string>& texts, bool descending) {
  // The views point into texts, which outlives the call, and carry their length, so a NUL inside a
  // text counts.
  return OrderByText(
      texts.size(), [&texts](std::size_t item) { return std::string_view(texts[item]); },
      descending);
}

TEST(OrderByText, OrdersBytesUnsignedShorterTextsFirstAndTiesByItem) {
  // The explicit length 2 keeps the NUL; from the bare literal, item 2 would be another "a".
  const std::vector<std::string> texts = {
      "b",        "a", std::string("a\0", 2), "", "\xff", "a", "abcdefgh", "abcdefghi", "abcdefgg",
      "abcdefgh", "A",
  };
  EXPECT_EQ(Ordered(texts, false), (std::vector<std::size_t>{3, 10, 1, 5, 2, 8, 6, 9, 7, 0, 4}));
  // Not the ascending list reversed: the equal items 1 and 5, and 6 and 9, keep their order.
  EXPECT_EQ(Ordered(texts, true), (std::vector<std::size_t>{4, 0, 7, 6, 9, 8, 2, 1, 5, 10, 3}));
  EXPECT_EQ(Ordered({}, false), std::vector<std::size_t>{});
}

// Random texts of few bytes ("\0", "a", "b", "\xff"), so that many begin alike or are equal,
// around the eight bytes a key holds.
TEST(OrderByText, GivesThePlainFormsOrderOnRandomTexts) {
  // The fixed seed gives the same texts on every run, so a failing round can be repeated.
  std::mt19937 random(20240105);
  const char bytes[] = {'\0', 'a', 'b', '\xff'};
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> texts(random() % 300);
    for (std::string& text : texts) {
      // Sizes run from 0 to 18, so texts end before, at and well past the eighth byte.
      const std::size_t size = random() % 19;
      for (std::size_t i = 0; i < size; ++i) text += bytes[random() % 4];
    }
    for (const bool descending : {false, true}) {
      SCOPED_TRACE(testing::Message() << "round " << round << (descending ? ", descending" : ""));
      ASSERT_EQ(Ordered(texts, descending), PlainOrder(texts, descending));
    }
  }
}

}  // namespace
}  // namespace qsomend
