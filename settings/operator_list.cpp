// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/operator_list.h"

#include <algorithm>
#include <cassert>

#include "engine/text.h"

namespace qsomend {

int CompareOperators(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(LowerChar(a[i]));
    const auto y = static_cast<unsigned char>(LowerChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

void OperatorList::AddAll(std::vector<std::string> entries) {
  for (std::string& entry : entries) entries_.push_back(std::move(entry));
  // Stable: an entry stays after every entry that compares equal and came before it.
  std::stable_sort(
      entries_.begin(), entries_.end(),
      [](const std::string& x, const std::string& y) { return CompareOperators(x, y) < 0; });
}

std::size_t OperatorList::Add(std::string entry) {
  const auto at = std::upper_bound(
      entries_.begin(), entries_.end(), entry,
      [](const std::string& x, const std::string& y) { return CompareOperators(x, y) < 0; });
  const auto position = static_cast<std::size_t>(at - entries_.begin());
  entries_.insert(at, std::move(entry));
  return position;
}

void OperatorList::DeleteAt(std::size_t position) {
  assert(position < entries_.size());
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
}

int OperatorList::Find(std::string_view text) const {
  // Equal without regard to case is equal in the order, so the first one is the lower bound.
  const auto at = std::lower_bound(
      entries_.begin(), entries_.end(), text,
      [](const std::string& x, std::string_view y) { return CompareOperators(x, y) < 0; });
  if (at == entries_.end() || CompareOperators(*at, text) != 0) return -1;
  return static_cast<int>(at - entries_.begin());
}

}  // namespace qsomend
