// SPDX-License-Identifier: GPL-3.0-or-later
// The Ctrl-Z rule as the fuzz oracles state it, apart from the line reader they check.
#pragma once

#include <cstddef>
#include <string_view>

namespace qsomend::testing {

// The input ends at the Ctrl-Z that closes the file: the first one after the last byte that
// is not a blank, line end, NUL or Ctrl-Z. Any other Ctrl-Z is an ordinary byte.
inline std::string_view UpToClosingCtrlZ(std::string_view text) {
  std::size_t last = text.size();
  const auto trailing = [](char c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\0' || c == '\x1a';
  };
  while (last > 0 && trailing(text[last - 1])) --last;
  const std::size_t stop = text.find('\x1a', last);
  return stop == std::string_view::npos ? text : text.substr(0, stop);
}

}  // namespace qsomend::testing
