#include "engine/source_scan.h"

#include <gtest/gtest.h>

#include "tests/engine/memory_file.h"

namespace qsomend {
namespace {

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
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(row.name) + " chunk " + std::to_string(chunk));
      testing::MemoryInput input(row.bytes, chunk);
      EXPECT_EQ(ScanSource(input).lineCount, row.lines);
    }
  }
}

TEST(SourceScan, HeaderEndAnywhereInFrontOfTheEnd) {
  struct Row {
    const char* name;
    std::string bytes;
    bool found;
  } rows[] = {
      {"plain", "x\r\n<eoh>\r\n", true},
      {"any case", "<EoH>", true},
      {"after a ctrl-z that does not end the input", "x\x1a<eoh>", true},
      {"cut in two by a ctrl-z", "<eo\x1ah>", false},
      {"only a closing ctrl-z after it", "x\r\n<eoh>\x1a\r\n", true},
      {"missing", "<eo h>", false},
      {"after a nul", std::string("\0<eoh>", 6), true},
      {"overlapping start", "<<eoh>", true},
  };
  for (const Row& row : rows) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(row.name) + " chunk " + std::to_string(chunk));
      testing::MemoryInput input(row.bytes, chunk);
      EXPECT_EQ(ScanSource(input).hasHeaderEnd, row.found);
    }
  }
}

}  // namespace
}  // namespace qsomend
