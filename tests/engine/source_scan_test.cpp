// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/source_scan.h"

#include <gtest/gtest.h>

#include "tests/support/memory_file_system.h"

namespace qsomend {
namespace {

// A line ends at CR LF, at a lone CR or at a lone LF, and text after the last ending counts as one
// more line: "a\n\rb" is "a", an empty line and "b", so 3. Counting stops at the first NUL.
TEST(SourceScan, CountsLinesLikeAWholeFileLineList) {
  struct Row {
    const char* name;
    std::string bytes;
    std::int64_t lines;
  } rows[] = {
      {"empty", "", 0},
      {"one line without end", "abc", 1},
      {"crlf", "a\r\nb\r\n", 2},
      {"lf", "a\nb\n", 2},
      {"cr", "a\rb", 2},
      {"cr cr lf", "a\r\r\n", 2},
      {"lf cr", "a\n\rb", 3},
      {"nul ends the text", std::string("a\r\nb\0c\r\nd\r\n", 11), 2},
      {"nul at a line start", std::string("a\r\n\0b", 5), 1},
      {"ctrl-z is counted through", "a\r\n\x1a\r\nb", 3},
      {"long", std::string(40, 'x') + "\r\n" + std::string(17, 'y') + "\r" + "\n\n", 3},
  };
  for (const Row& row : rows) {
    // One-byte reads part every CR from its LF, and the pair must still count once.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(row.name) + " chunk " + std::to_string(chunk));
      testing::MemoryFileSystem files;
      files.AddFile("/log.adi", row.bytes);
      files.SetReadChunk(chunk);
      EXPECT_EQ(CountLines(*files.OpenRead("/log.adi")), row.lines);
    }
  }
}

}  // namespace
}  // namespace qsomend
