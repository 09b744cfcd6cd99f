// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace qsomend {
namespace {

// Checks the conversions between UTF-8 and UTF-16 in both directions, where valid names and even a
// lone surrogate must survive the round trip, while malformed bytes turn into U+FFFD and so cannot
// be recovered.
TEST(Utf8, NamesGoToUtf16AndBackUnchanged) {
  struct Row {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  };
  const Row rows[] = {
      {"ASCII", "log.adi", u"log.adi"},
      {"Polish", "\xc5\x81\xc3\xb3\x64\xc5\xba 2004.adi", u"\u0141\u00f3d\u017a 2004.adi"},
      {"Japanese", "\xe6\x9d\xb1\xe4\xba\xac.adi", u"\u6771\u4eac.adi"},
      {"beyond the first plane", "\xf0\x9f\x93\xbb", u"\xd83d\xdcfb"},
      // A Windows name may hold a lone surrogate: kept as its three bytes.
      {"a lone surrogate",
       "a\xed\xa0\x80"
       "b",
       u"a\xd800"
       "b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Utf16FromUtf8(row.utf8), row.utf16);
    EXPECT_EQ(Utf8FromUtf16(row.utf16), row.utf8);
  }
}

// A bad byte is replaced alone and reading resumes at the next one: "b" survives after 0xFF, and
// the four bytes F4 90 80 80 give four replacements, not one.
TEST(Utf8, BytesThatStartNoSequenceBecomeReplacementCharacters) {
  EXPECT_EQ(Utf16FromUtf8("a\xff"
                          "b"),
            u"a\xfffd"
            "b");
  EXPECT_EQ(Utf16FromUtf8("\xc3"), u"\xfffd");                                // cut off
  EXPECT_EQ(Utf16FromUtf8("\xc0\xaf"), u"\xfffd\xfffd");                      // overlong "/"
  EXPECT_EQ(Utf16FromUtf8("\xf4\x90\x80\x80"), u"\xfffd\xfffd\xfffd\xfffd");  // past U+10FFFF
}

}  // namespace
}  // namespace qsomend
