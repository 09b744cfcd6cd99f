// SPDX-License-Identifier: GPL-3.0-or-later
// A record text read the plainest way, from its start, for tests to hold the record's kept
// reading against.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

#include "engine/record.h"
#include "engine/text.h"

namespace qsomend::testing {

// A "<" outside values, as Record::ForEachLt visits it: where it stands and where what it
// starts ends (0-based).
struct Lt {
  std::size_t at;
  std::size_t end;
  bool operator==(const Lt&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Lt& lt) {
  return out << "(" << lt.at << ", " << lt.end << ")";
}

// Every "<" that starts a field tag has its value skipped whole (up to the end of the text at
// most); any other "<" stands alone.
inline std::vector<Lt> PlainLts(std::string_view text) {
  std::vector<Lt> lts;
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
    FieldTag tag;
    if (ParseFieldTag(text, at, tag) == TagParse::kTag) {
      const std::uint64_t end = at + tag.length + tag.valueLength;
      lts.push_back({at, static_cast<std::size_t>(std::min<std::uint64_t>(end, text.size()))});
      at = lts.back().end;
    } else {
      lts.push_back({at, at + 1});
      ++at;
    }
  }
  return lts;
}

// Whether the record may be edited, read the plain way: every value lies within the text, none
// overlaps the first "<eor>", and none holds a field tag.
inline bool PlainSound(std::string_view text) {
  const std::int64_t eor = SearchNoCase("<eor>", text);  // 1-based, 0: none
  for (const Lt& lt : PlainLts(text)) {
    FieldTag tag;
    if (ParseFieldTag(text, lt.at, tag) != TagParse::kTag) continue;
    const std::size_t start = lt.at + tag.length;
    if (start + tag.valueLength > text.size()) return false;
    if (eor != 0 && start < static_cast<std::size_t>(eor - 1) + 5 &&
        static_cast<std::size_t>(eor - 1) < lt.end) {
      return false;
    }
    for (std::size_t i = start; i < lt.end; ++i) {
      FieldTag inside;
      if (text[i] == '<' && ParseFieldTag(text, i, inside) == TagParse::kTag) return false;
    }
  }
  return true;
}

}  // namespace qsomend::testing
