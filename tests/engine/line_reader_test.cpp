#include "engine/line_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/memory_file.h"

namespace qsomend {
namespace {

struct Line {
  std::string text;
  std::string end;
  bool operator==(const Line&) const = default;
};

std::vector<Line> ReadAll(const std::string& bytes, std::size_t chunk, std::size_t bufferSize) {
  testing::MemoryInput input(bytes, chunk);
  LineReader reader(input, bufferSize);
  std::vector<Line> lines;
  do {
    const std::string text(reader.ReadLine());
    lines.push_back({text, std::string(reader.LineEnd())});
  } while (!reader.AtEnd());
  return lines;
}

TEST(LineReader, LineEndsAndCtrlZ) {
  struct Row {
    const char* name;
    std::string bytes;
    std::vector<Line> lines;
  } rows[] = {
      {"crlf", "a\r\nb\r\n", {{"a", "\r\n"}, {"b", "\r\n"}}},
      {"lf only", "a\nb", {{"a", "\n"}, {"b", ""}}},
      {"cr only", "a\rb\r", {{"a", "\r"}, {"b", "\r"}}},
      {"lf cr is two ends", "a\n\rb", {{"a", "\n"}, {"", "\r"}, {"b", ""}}},
      {"empty lines", "\r\n\r\nx", {{"", "\r\n"}, {"", "\r\n"}, {"x", ""}}},
      {"ctrl-z at the very end ends the input", "a\r\nb\x1a", {{"a", "\r\n"}, {"b", ""}}},
      {"ctrl-z followed by blanks and line ends only",
       std::string("a\r\nb\x1a\r\n \t\0\x1a\x1a\n\r", 13),
       {{"a", "\r\n"}, {"b", ""}}},
      {"ctrl-z alone on the last line", "a\r\n\x1a\r\n", {{"a", "\r\n"}}},
      {"ctrl-z inside a line is a byte of it",
       "a\r\nb\x1a"
       "c\r\n",
       {{"a", "\r\n"},
        {"b\x1a"
         "c",
         "\r\n"}}},
      {"ctrl-z at a line start with text after it",
       "a\r\n\x1a"
       "b",
       {{"a", "\r\n"},
        {"\x1a"
         "b",
         ""}}},
      {"text after blank lines behind a ctrl-z",
       "a\x1a\r\n\x1a \r\nb",
       {{"a\x1a", "\r\n"}, {"\x1a ", "\r\n"}, {"b", ""}}},
      {"empty input reads one empty line", "", {{"", ""}}},
      {"bytes kept", std::string("\xa0\0x\r\n", 5), {{std::string("\xa0\0x", 3), "\r\n"}}},
  };
  for (const Row& row : rows) {
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1000}}) {
      SCOPED_TRACE(std::string(row.name) + " chunk " + std::to_string(chunk));
      EXPECT_EQ(ReadAll(row.bytes, chunk, 16), row.lines);
    }
  }
}

TEST(LineReader, LongLinesCrossManyBuffers) {
  const std::string longLine(100000, 'x');
  const auto lines = ReadAll(longLine + "\r\nend", 4096, 16);
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0].text, longLine);
  EXPECT_EQ(lines[1].text, "end");
}

// The look ahead behind a Ctrl-Z runs through many reads and keeps what it read.
TEST(LineReader, LookAheadBehindCtrlZCrossesManyBuffers) {
  const std::string spaces(50000, ' ');
  const std::string nuls(30000, '\0');
  const std::string blanks = "\x1a" + spaces + "\r\n" + nuls;
  const auto plain = ReadAll("a" + blanks + blanks + "x\r\nend", 7, 16);
  const std::vector<Line> lines = {{"a\x1a" + spaces, "\r\n"},
                                   {nuls + "\x1a" + spaces, "\r\n"},
                                   {nuls + "x", "\r\n"},
                                   {"end", ""}};
  EXPECT_TRUE(plain == lines);
  const auto closed = ReadAll("a" + blanks + blanks, 7, 16);
  EXPECT_TRUE(closed == (std::vector<Line>{{"a", ""}}));
}

TEST(LineReader, ReadingAtTheEndYieldsEmptyLines) {
  testing::MemoryInput input("a");
  LineReader reader(input);
  EXPECT_EQ(reader.ReadLine(), "a");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_EQ(reader.ReadLine(), "");
}

}  // namespace
}  // namespace qsomend
