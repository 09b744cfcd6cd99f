// SPDX-License-Identifier: GPL-3.0-or-later
// The operator list: call texts kept in ascending order without regard to case.
//
// Order: bytes compared unsigned, with A-Z folded to a-z; an entry goes after every entry
// that compares equal to it. The order is a pure function of the entries, so a list saved
// and loaded again comes back in the same order and a stored position names the same call.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qsomend {

// <0, 0 or >0 as a sorts before, with or after b ("qx1a" == "QX1A", "QX1" < "qx1a").
[[nodiscard]] int CompareOperators(std::string_view a, std::string_view b);

class OperatorList {
 public:
  // Inserts entry after all entries that compare equal to it; returns its position.
  std::size_t Add(std::string entry);
  // Adds every entry as Add would, one after the other, in one sort rather than one insertion
  // each: a long list read in reverse order would otherwise take quadratic time.
  void AddAll(std::vector<std::string> entries);
  // Removes the entry at position; position must be below Size().
  void DeleteAt(std::size_t position);
  // Position of the first entry equal to text without regard to case (A-Z only); -1 if none.
  [[nodiscard]] int Find(std::string_view text) const;

  [[nodiscard]] const std::string& At(std::size_t position) const { return entries_.at(position); }
  [[nodiscard]] std::size_t Size() const { return entries_.size(); }
  [[nodiscard]] bool Empty() const { return entries_.empty(); }
  [[nodiscard]] const std::vector<std::string>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<std::string> entries_;
};

}  // namespace qsomend
