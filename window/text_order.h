// SPDX-License-Identifier: GPL-3.0-or-later
// The review's sort by a text column, over millions of rows.
//
// The plain form is std::sort of the items by (text, item), which reads the rows' texts
// scattered over a gigabyte. Here each item's key holds its text's first eight bytes beside it,
// so most comparisons read two keys that lie side by side, and only texts that begin alike are
// looked at whole. On qsomend-review-bench's 11.5 million rows (bench/RESULTS.md, afdb523) it
// takes the sort by Value from 13.6 s to 3.9 s, for 32 bytes a row while it runs. The randomized
// test in tests/window/text_order_test.cpp holds it to the plain form.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace qsomend {

// The items 0 to count - 1 ordered by their texts, byte by byte (bytes unsigned; a text before
// every longer text it begins), the texts the other way round when descending; items with
// equal texts always in their own order. textOf(item) must stay valid until this returns.
[[nodiscard]] std::vector<std::size_t> OrderByText(
    std::size_t count, const std::function<std::string_view(std::size_t)>& textOf, bool descending);

}  // namespace qsomend
