// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/line_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/support/memory_file_system.h"

namespace qsomend {
namespace {

// One line as the tests see it. The text and the bytes that ended it are compared together, so a
// CR LF reported as a lone CR fails even when the text is right.
struct Line {
  std::string text;
  std::string end;  // empty for a line that the end of the input ended
  bool operator==(const Line&) const = default;
};

// GoogleTest prints lines through this when a comparison fails. PrintToString puts quotes around
// each part and escapes control bytes, so "\r\n" can be told from "\r" in the message.
std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << ::testing::PrintToString(line.text) << " " << ::testing::PrintToString(line.end);
}

// The lines as the pieces make them, the file handing out at most chunk bytes a read.
std::vector<Line> ReadAll(const std::string& bytes, std::size_t chunk, std::size_t bufferSize,
                          std::size_t* largestPiece = nullptr) {
  testing::MemoryFileSystem files;
  files.AddFile("/log.adi", bytes);
  files.SetReadChunk(chunk);
  const auto input = files.OpenRead("/log.adi");
  LineReader reader(*input, bufferSize);
  std::vector<Line> lines;
  Line line;
  // Tells a last line without a line end from no line at all. Both leave line.end empty, and the
  // text may be empty too, so neither can decide it.
  bool open = false;
  std::string_view piece;
  while (reader.ReadPiece(piece)) {
    // Keeps the larger of the caller's value and this piece, so the caller has to set it to 0
    // first.
    if (largestPiece != nullptr) *largestPiece = std::max(*largestPiece, piece.size());
    // The piece is only a view. Its bytes are copied here, before the next ReadPiece, so the test
    // does not depend on how long the view stays valid.
    line.text.append(piece);
    open = true;
    // A piece need not be a whole line. Text gathers in line until the reader reports an end, and
    // only then is the line stored and a new one begun.
    if (reader.LineEnded()) {
      line.end = reader.LineEnd();
      lines.push_back(std::move(line));
      line = {};
      open = false;
    }
  }
  EXPECT_TRUE(reader.AtEnd());
  // For "a\nb" the piece "b" comes with no end after it, so it is stored here with an empty end.
  // For "a\n" open is false again by now and no empty extra line appears.
  if (open) lines.push_back(std::move(line));
  return lines;
}

TEST(LineReader, LineEndsAndCtrlZ) {
  struct Row {
    const char* name;
    std::string bytes;
    std::vector<Line> lines;
  } rows[] = {
      {"crlf", "a\r\nb\r\n", {{"a", "\r\n"}, {"b", "\r\n"}}},
      {"cr lf cut apart by a read", "ab\r\nc", {{"ab", "\r\n"}, {"c", ""}}},
      {"cr at the end of the input", "ab\r", {{"ab", "\r"}}},
      {"cr cr lf", "a\r\r\nb", {{"a", "\r"}, {"", "\r\n"}, {"b", ""}}},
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
      {"empty input has no line", "", {}},
      {"a ctrl-z alone ends an empty input", "\x1a\r\n", {}},
      {"bytes kept", std::string("\xa0\0x\r\n", 5), {{std::string("\xa0\0x", 3), "\r\n"}}},
  };
  for (const Row& row : rows) {
    // The bytes themselves, as the record loop reads them: the lines with their ends, up to
    // the end of the input, whether taken as they come or all kept in a look ahead.
    std::string bytes;
    for (const Line& line : row.lines) bytes += line.text + line.end;
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{16}, std::size_t{1000}}) {
      SCOPED_TRACE(std::string(row.name) + " chunk " + std::to_string(chunk));
      EXPECT_EQ(ReadAll(row.bytes, chunk, 16), row.lines);
      testing::MemoryFileSystem files;
      files.AddFile("/log.adi", row.bytes);
      files.SetReadChunk(chunk);
      for (const bool take : {true, false}) {
        const auto input = files.OpenRead("/log.adi");
        LineReader reader(*input, 16);
        std::string read;
        do {
          const std::string_view buffered = reader.Buffered();
          if (take) {
            read.append(buffered);
            reader.Take(buffered.size());
          }
        } while (reader.ReadMore());
        read.append(reader.Buffered());
        EXPECT_EQ(read, bytes) << (take ? "taken" : "looked ahead");
      }
    }
  }
}

// A line of any length comes in pieces no larger than the buffer: memory follows the buffer,
// not the line.
TEST(LineReader, LongLinesComeInPiecesNoLargerThanTheBuffer) {
  const std::string longLine(100000, 'x');
  for (const std::size_t chunk : {std::size_t{7}, std::size_t{4096}}) {
    SCOPED_TRACE(chunk);
    std::size_t largest = 0;
    // The second long line ends in a lone CR followed by text, so the reader has to see the "e" of
    // "end" before it can settle that no LF belongs to that end.
    const auto lines = ReadAll(longLine + "\r\n" + longLine + "\rend", chunk, 64, &largest);
    // Stops the test on a wrong count, since the lines are indexed next.
    ASSERT_EQ(lines.size(), 3U);
    // EXPECT_TRUE on the comparison keeps a failure from printing 100000 bytes of text.
    EXPECT_TRUE(lines[0] == (Line{longLine, "\r\n"}));
    EXPECT_TRUE(lines[1] == (Line{longLine, "\r"}));
    EXPECT_TRUE(lines[2] == (Line{"end", ""}));
    // The bound is 128 bytes, twice the buffer size of 64 passed above and far below the length of
    // the line.
    EXPECT_LE(largest, 128U);
  }
}

// The look ahead behind a Ctrl-Z runs through many reads and keeps what it read.
TEST(LineReader, LookAheadBehindCtrlZCrossesManyBuffers) {
  const std::string spaces(50000, ' ');
  const std::string nuls(30000, '\0');
  const std::string blanks = "\x1a" + spaces + "\r\n" + nuls;
  // The "x" comes after both runs of blanks, so neither Ctrl-Z ends the input. Each stays as a
  // byte of its line, and the spaces and NULs read while looking ahead must come out again in
  // order.
  const auto plain = ReadAll("a" + blanks + blanks + "x\r\nend", 7, 16);
  const std::vector<Line> lines = {{"a\x1a" + spaces, "\r\n"},
                                   {nuls + "\x1a" + spaces, "\r\n"},
                                   {nuls + "x", "\r\n"},
                                   {"end", ""}};
  EXPECT_TRUE(plain == lines);
  // The same bytes without the "x": nothing but blanks, line ends and another Ctrl-Z follow the
  // first one, so the input ends right after "a".
  const auto closed = ReadAll("a" + blanks + blanks, 7, 16);
  EXPECT_TRUE(closed == (std::vector<Line>{{"a", ""}}));
}

// A long look ahead, let go as it is taken and read on meanwhile, hands over the same bytes as
// one taken as it came; a Ctrl-Z in it is still told apart, ordinary or the input's end.
TEST(LineReader, ALookAheadLetGoAsItIsTakenKeepsItsBytes) {
  std::mt19937 random(7);
  for (const std::string& end : {std::string(), std::string("\x1a \r\n\x1a")}) {
    std::string bytes;
    while (bytes.size() < 20000) {
      bytes += std::string(random() % 40, static_cast<char>('a' + random() % 26));
      bytes += std::string("\r\n\n\r\x1a<").substr(random() % 6, 1 + random() % 2);
    }
    for (const std::size_t ahead : {std::size_t{100}, std::size_t{100000}}) {
      SCOPED_TRACE(std::to_string(ahead) + (end.empty() ? "" : " ctrl-z at the end"));
      testing::MemoryFileSystem files;
      files.AddFile("/log.adi", bytes + end);
      files.SetReadChunk(1 + random() % 20);
      const auto input = files.OpenRead("/log.adi");
      LineReader reader(*input, 16);
      bool more = true;
      while (more && reader.Buffered().size() < ahead) more = reader.ReadMore();
      std::string read;
      for (;;) {
        const std::string_view buffered = reader.Buffered();
        const std::size_t count = std::min<std::size_t>(buffered.size(), random() % 300);
        read.append(buffered.substr(0, count));
        reader.Take(count);
        reader.ReleaseTaken();
        if (count < buffered.size()) continue;
        if (!more) break;
        more = reader.ReadMore();
      }
      EXPECT_EQ(read, bytes);
    }
  }
}

// Whole lines, for the settings file; reading at the end yields empty lines and no piece.
TEST(LineReader, ReadLineAndReadingAtTheEnd) {
  testing::MemoryFileSystem files;
  files.AddFile("/qsomend.ini", "TRUE\r\nx\x1ay\n\nlast\x1a\r\n");
  files.SetReadChunk(3);
  const auto input = files.OpenRead("/qsomend.ini");
  LineReader reader(*input, 16);
  EXPECT_EQ(reader.ReadLine(), "TRUE");
  EXPECT_EQ(reader.LineEnd(), "\r\n");
  EXPECT_EQ(reader.ReadLine(), "x\x1ay");
  EXPECT_EQ(reader.ReadLine(), "");
  // The empty line just read is a real one, with "last" still to come. ReadLine gives an empty
  // string here and at the end alike, so a caller needs AtEnd to tell them apart.
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLine(), "last");
  // The Ctrl-Z behind "last" and the CR LF after it are no further line, so the end is already
  // known here.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_EQ(reader.ReadLine(), "");
  std::string_view piece;
  EXPECT_FALSE(reader.ReadPiece(piece));
}

}  // namespace
}  // namespace qsomend
