// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/escape.h"

#include <gtest/gtest.h>

namespace qsomend {
namespace {

// Checks the text form of control bytes: each becomes \x and two hex digits, while the other bytes
// pass unchanged.
TEST(EscapeControlBytes, ShowsControlBytesAsHexAndKeepsTheRest) {
  struct Row {
    const char* name;
    // A std::string because one row holds a NUL; its length, 6, is given so the text does not end
    // there.
    std::string text;
    std::string shown;
  } rows[] = {
      {"plain", "log_new.adi", "log_new.adi"},
      {"a terminal's escape sequence", "log\x1b[2J.adi", "log\\x1b[2J.adi"},
      {"line ends, tab, NUL and DEL", std::string("a\r\n\t\0\x7f", 6),
       "a\\x0d\\x0a\\x09\\x00\\x7f"},
      {"the last control byte and the first printable one", "\x1f ", "\\x1f "},
      {"8-bit and UTF-8 bytes stay", "J\xc3\xb6rg \xe9", "J\xc3\xb6rg \xe9"},
      {"a backslash stays", "a\\x1b", "a\\x1b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EscapeControlBytes(row.text), row.shown);
  }
}

}  // namespace
}  // namespace qsomend
