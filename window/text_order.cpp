// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/text_order.h"

#include <algorithm>
#include <cstdint>

namespace qsomend {
namespace {

constexpr std::size_t kHeadBytes = sizeof(std::uint64_t);

struct Key {
  std::uint64_t head;  // the text's first bytes, the first one highest; zeros after a short text
  std::string_view text;
  std::size_t item;
};

std::uint64_t HeadOf(std::string_view text) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < kHeadBytes; ++i) {
    head <<= 8;
    if (i < text.size()) head |= static_cast<unsigned char>(text[i]);
  }
  return head;
}

// <0, 0 or >0 as a's text sorts before, with or after b's.
int CompareTexts(const Key& a, const Key& b) {
  if (a.head != b.head) return a.head < b.head ? -1 : 1;
  // Texts of at most eight bytes that begin alike differ only in their length ("a" and "a\0").
  if (a.text.size() <= kHeadBytes && b.text.size() <= kHeadBytes) {
    return a.text.size() < b.text.size() ? -1 : (a.text.size() > b.text.size() ? 1 : 0);
  }
  // std::string_view compares through char_traits<char>, which orders bytes as unsigned.
  return a.text.compare(b.text);
}

}  // namespace

std::vector<std::size_t> OrderByText(std::size_t count,
                                     const std::function<std::string_view(std::size_t)>& textOf,
                                     bool descending) {
  std::vector<Key> keys;
  keys.reserve(count);
  for (std::size_t item = 0; item < count; ++item) {
    const std::string_view text = textOf(item);
    keys.push_back({HeadOf(text), text, item});
  }
  std::sort(keys.begin(), keys.end(), [descending](const Key& a, const Key& b) {
    const int order = CompareTexts(a, b);
    if (order != 0) return descending ? order > 0 : order < 0;
    return a.item < b.item;
  });
  std::vector<std::size_t> items;
  items.reserve(count);
  for (const Key& key : keys) items.push_back(key.item);
  return items;
}

}  // namespace qsomend
