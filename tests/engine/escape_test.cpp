// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/escape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qsomend {
namespace {

// Feeds tables of byte strings through EscapeControlBytes and compares each result with its
// hand-written form. The two tests supply the rows, and Check runs them, so a new case is one more
// row.
struct Row {
  const char* name;
  std::string text;
  std::string shown;
};

void Check(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, with the trace
    // naming the row that failed.
    EXPECT_EQ(EscapeControlBytes(row.text), row.shown);
  }
}

TEST(EscapeControlBytes, ShowsControlBytesAsHexAndKeepsTheRest) {
  // The explicit length 6 carries the NUL into the string; without it the text would end after the
  // tab, at 4 bytes.
  Check({
      {"plain", "log_new.adi", "log_new.adi"},
      {"a terminal's escape sequence", "log\x1b[2J.adi", "log\\x1b[2J.adi"},
      {"line ends, tab, NUL and DEL", std::string("a\r\n\t\0\x7f", 6),
       "a\\x0d\\x0a\\x09\\x00\\x7f"},
      {"the last control byte and the first printable one", "\x1f ", "\\x1f "},
      {"8-bit and UTF-8 bytes stay", "J\xc3\xb6rg \xe9", "J\xc3\xb6rg \xe9"},
      {"a backslash stays", "a\\x1b", "a\\x1b"},
  });
}

// A terminal that reads 8-bit bytes takes 0x80 to 0x9F for C1 controls (0x9B starts a control
// sequence as ESC [ does); inside well-formed UTF-8 they are part of a character.
TEST(EscapeControlBytes, ShowsC1BytesThatAreNoPartOfUtf8) {
  // A malformed sequence is judged byte by byte: in ED A0 80 only 80 lies within 80 to 9F, so ED
  // and A0 stay. The raw CSI literal is split because "\x9b2" would read as one longer hex escape.
  Check({
      {"a raw CSI",
       "a\x9b"
       "2Jb",
       "a\\x9b2Jb"},
      {"every byte of the C1 range", "\x80\x9f", "\\x80\\x9f"},
      {"C1 in UTF-8, both bytes", "\xc2\x85", "\\xc2\\x85"},
      {"a continuation byte of a letter", "\xc4\x9b \xe2\x80\x9c", "\xc4\x9b \xe2\x80\x9c"},
      {"a four-byte character", "\xf0\x9f\x93\xbb", "\xf0\x9f\x93\xbb"},
      {"a sequence cut short", "\xe2\x80", "\xe2\\x80"},
      {"a sequence cut by a control byte", "\xe2\x1b\x9b", "\xe2\\x1b\\x9b"},
      {"an overlong form", "\xc0\x9b", "\xc0\\x9b"},
      {"an overlong three-byte form", "\xe0\x80\x9b", "\xe0\\x80\\x9b"},
      {"a surrogate", "\xed\xa0\x80", "\xed\xa0\\x80"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "\xf4\\x90\\x80\\x80"},
      {"Latin-1 letters stay", "J\xf6rg \xe9t\xe9 \xa0", "J\xf6rg \xe9t\xe9 \xa0"},
  });
}

}  // namespace
}  // namespace qsomend
