// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/log_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qsomend::bench {
namespace {

// Checks the log generator by writing its logs into memory and measuring the text. Generate runs
// WriteLog into a StringOutput, confirms that the output opens with LogHeader for the same shape
// and seed, and hands the tests the body with that header cut off. The other helpers count
// patterns, split the body at CR LF and walk the declared field lengths, so a test can compare
// what the bytes hold with the LogStats that the generator reported. No state passes from one test
// to the next.
class StringOutput final : public Output {
 public:
  void Write(std::string_view bytes) override { text += bytes; }
  std::string text;
};

struct Generated {
  std::string header;
  std::string body;  // everything after the header
  LogStats stats;
};

// The EXPECT checks report a mismatch without stopping, so a Generated comes back even from a log
// with a wrong header. The byte count in stats covers the header as well as the body.
Generated Generate(Shape shape, std::uint64_t size, std::uint64_t seed = 7) {
  StringOutput out;
  Generated result;
  result.stats = WriteLog(shape, size, seed, out);
  result.header = LogHeader(shape, seed);
  EXPECT_EQ(out.text.substr(0, result.header.size()), result.header);
  EXPECT_EQ(result.stats.bytes, out.text.size());
  // substr throws when its start lies past the end, so the start is capped at the text's size:
  // output shorter than its header gives an empty body and a failed check, not an exception.
  result.body = out.text.substr(std::min(result.header.size(), out.text.size()));
  return result;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t Count(std::string_view text, std::string_view pattern) {
  std::size_t count = 0;
  for (std::size_t at = text.find(pattern); at != std::string_view::npos;
       at = text.find(pattern, at + 1)) {
    ++count;
  }
  return count;
}

// Changes ASCII letters only, byte for byte and whatever the locale, so an offset in the result is
// the same offset in the input.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Walks the fields of one line the way an ADIF reader does; returns false at a tag whose
// declared length does not end right before a space or the end of the line.
bool FieldLengthsHonest(std::string_view line, std::string* problem) {
  std::size_t at = 0;
  while ((at = line.find('<', at)) != std::string_view::npos) {
    const std::size_t colon = line.find(':', at);
    const std::size_t close = line.find('>', at);
    // A '<' with no '>' after it opens no tag, and the walk ends with the line accepted.
    if (close == std::string_view::npos) break;
    if (colon == std::string_view::npos || colon > close) {  // "<eor>"
      at = close + 1;
      continue;
    }
    // The length is the number after the first colon; stoul stops at the first character that is
    // no digit and throws when there is no number at all.
    const std::size_t length = std::stoul(std::string(line.substr(colon + 1, close - colon - 1)));
    // For "<mode:3>PSK <eor>" close is 7 and length 3, so end is 11, the index of the space after
    // PSK.
    const std::size_t end = close + 1 + length;
    if (end > line.size() || (end < line.size() && line[end] != ' ')) {
      *problem = std::string(line.substr(at, 60));
      return false;
    }
    // Going on from the end of the value keeps a '<' inside it from being read as a tag.
    at = end;
  }
  return true;
}

// The returned lines are views into body, so the text behind it has to outlive them. Blank lines
// are kept as empty views.
std::vector<std::string_view> SplitCrLf(std::string_view body) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t at = body.find("\r\n"); at != std::string_view::npos;
       at = body.find("\r\n", start)) {
    lines.push_back(body.substr(start, at - start));
    start = at + 2;
  }
  // start stands just past the last CR LF, so it equals the size only when the body is empty or
  // ends with one.
  EXPECT_EQ(start, body.size()) << "text after the last CR LF";
  return lines;
}

TEST(LogGenerator, SameSeedGivesSameBytesOtherSeedOthers) {
  for (Shape shape : AllShapes()) {
    SCOPED_TRACE(std::string(ShapeName(shape)));
    const Generated first = Generate(shape, 64 << 10, 3);
    const Generated again = Generate(shape, 64 << 10, 3);
    EXPECT_EQ(first.body, again.body);
    // These three are the same bytes whatever the seed.
    if (shape != Shape::kEmptyLines && shape != Shape::kSpaceRuns && shape != Shape::kLtRuns) {
      EXPECT_NE(first.body, Generate(shape, 64 << 10, 4).body);
    }
  }
}

TEST(LogGenerator, BodyStaysNearTheSizeAsked) {
  for (Shape shape : AllShapes()) {
    for (std::uint64_t size : {std::uint64_t{20} << 10, std::uint64_t{300} << 10}) {
      SCOPED_TRACE(std::string(ShapeName(shape)) + " " + std::to_string(size));
      const Generated log = Generate(shape, size);
      EXPECT_LE(log.body.size(), size);
      // The slack is added on the left because size - 1024 would wrap for a small unsigned size.
      // For 20480 bytes asked, a body of 19456 to 20480 passes.
      EXPECT_GE(log.body.size() + 1024, size);
    }
  }
}

TEST(LogGenerator, HeaderEndsWithEohOnItsOwnLine) {
  const std::string header = LogHeader(Shape::kNormal, 1);
  // rfind with position 0 can match only at the very start, which makes it a prefix test.
  EXPECT_EQ(header.rfind("ADIF export", 0), 0u);
  EXPECT_NE(header.find("\r\n<adif_ver:"), std::string::npos);
  EXPECT_EQ(header.substr(header.size() - 7), "<eoh>\r\n");
}

TEST(LogGenerator, NormalRecordsSpanOneToFiveCrLfLinesWithHonestLengths) {
  const Generated log = Generate(Shape::kNormal, 512 << 10);
  const std::vector<std::string_view> lines = SplitCrLf(log.body);
  // Counts the lines since the last "<eor>"; it has to be back at zero at each blank line and at
  // the end of the body.
  std::size_t recordLines = 0;
  std::size_t records = 0;
  std::string problem;
  for (std::string_view line : lines) {
    // SplitCrLf has taken out the pairs, so a CR or LF found here stands alone.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string_view::npos);
    ASSERT_TRUE(FieldLengthsHonest(line, &problem)) << problem;
    if (line.empty()) {
      EXPECT_EQ(recordLines, 0u) << "a blank line inside a record";
      continue;
    }
    ++recordLines;
    const std::size_t eor = line.find("<eor>");
    if (eor != std::string_view::npos) {
      // "<eor>" is five characters long, so this demands that nothing follows it on its line.
      EXPECT_EQ(eor + 5, line.size()) << line;
      EXPECT_LE(recordLines, 5u) << line;
      recordLines = 0;
      ++records;
    }
  }
  EXPECT_EQ(recordLines, 0u) << "the last record has no <eor>";
  EXPECT_EQ(records, log.stats.records);
  EXPECT_GT(records, 1000u);
}

TEST(LogGenerator, NormalLogHoldsWhatTheConversionWorksOn) {
  const Generated log = Generate(Shape::kNormal, 1 << 20);
  // Lowering the body once lets the lower-case patterns below match text in either case.
  const std::string lower = Lower(log.body);
  for (std::string_view wanted :
       {"khz", "<mode:3>psk ", "<mode:4>psk3", "via q", "v.q", "qx7op", "qx9op", "tnx", "73",
        "<band:4>160m", "<band:2>2m", "<band:4>70cm", "<notes:", "|", "<comment:1"}) {
    SCOPED_TRACE(std::string(wanted));
    EXPECT_NE(lower.find(wanted), std::string::npos);
  }
  // Records with and without each optional field.
  EXPECT_LT(Count(lower, "<comment:"), log.stats.records);
  EXPECT_LT(Count(lower, "<notes:"), log.stats.records);
  // Together with the upper bound above, this keeps comments in more than half of the records but
  // not one for each.
  EXPECT_GT(Count(lower, "<comment:"), log.stats.records / 2);
  // Every call is fictional.
  for (std::size_t at = log.body.find("<call:"); at != std::string::npos;
       at = log.body.find("<call:", at + 1)) {
    const std::size_t value = log.body.find('>', at) + 1;
    // The first character of the value decides: a call counts as fictional when it begins with Q.
    const bool fictional = log.body[value] == 'Q';
    ASSERT_TRUE(fictional) << log.body.substr(at, 20);
  }
}

// Each shape has its own block, so its trace ends and its log is freed before the next one is
// generated.
TEST(LogGenerator, PathologicalShapesHaveTheirOneFeature) {
  {
    SCOPED_TRACE("one-record");
    const Generated log = Generate(Shape::kOneRecord, 1 << 20);
    EXPECT_EQ(Count(log.body, "<eor>"), 1u);
    // With a single "<eor>" in the body and that one at its end, everything before it belongs to
    // one record.
    EXPECT_EQ(log.body.substr(log.body.size() - 7), "<eor>\r\n");
    EXPECT_GT(Count(log.body, "\r\n"), 5000u);
    std::string problem;
    for (std::string_view line : SplitCrLf(log.body)) {
      ASSERT_TRUE(FieldLengthsHonest(line, &problem)) << problem;
    }
  }
  {
    SCOPED_TRACE("space-runs");
    const Generated log = Generate(Shape::kSpaceRuns, 6 << 20);
    EXPECT_EQ(Count(log.body, "<eor>"), 1u);
    EXPECT_GE(log.stats.spaceRuns, 1000000u);
    // The generator's own count may not exceed the runs really present in the text.
    EXPECT_GE(Count(log.body, "  <"), log.stats.spaceRuns);
    // Inside a declared value as well as outside.
    const std::size_t value = log.body.find("<app_qsomend_runs:");
    ASSERT_NE(value, std::string::npos);
    // The six characters after the tag's '>' are two whole runs, so the declared value starts with
    // them.
    EXPECT_EQ(log.body.substr(log.body.find('>', value) + 1, 6), "  <  <");
    EXPECT_NE(log.body.substr(0, value).find("  <r:1>x"), std::string::npos);
  }
  {
    SCOPED_TRACE("long-line");
    const Generated log = Generate(Shape::kLongLine, 1 << 20);
    EXPECT_EQ(log.body.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(log.body.substr(log.body.size() - 5), "<eor>");
    EXPECT_EQ(Count(log.body, "<eor>"), log.stats.records);
    EXPECT_GT(log.stats.records, 1000u);
  }
  {
    SCOPED_TRACE("no-eor");
    const Generated log = Generate(Shape::kNoEor, 1 << 20);
    EXPECT_EQ(Lower(log.body).find("<eor>"), std::string::npos);
    EXPECT_GT(Count(log.body, "<call:"), 1000u);
    // The lines are not needed; the call is made for its check that the body ends with CR LF.
    SplitCrLf(log.body);
  }
  {
    SCOPED_TRACE("headless");
    const Generated log = Generate(Shape::kHeadless, 1 << 20);
    EXPECT_EQ(log.body.rfind("<call:", 0), 0u);
    EXPECT_EQ(Lower(log.body).find("<eoh>"), std::string::npos);
    EXPECT_EQ(Lower(log.body).find("<eor>"), std::string::npos);
    SplitCrLf(log.body);
  }
  {
    SCOPED_TRACE("empty-lines");
    const Generated log = Generate(Shape::kEmptyLines, 2 << 20);
    // The size is met exactly because two-byte line ends fill it evenly: 2097152 bytes make
    // 1048576 empty lines.
    EXPECT_EQ(log.body.size(), std::size_t{2} << 20);
    EXPECT_EQ(SplitCrLf(log.body).size(), std::size_t{1} << 20);
    EXPECT_EQ(log.body.find_first_not_of("\r\n"), std::string::npos);
  }
  {
    SCOPED_TRACE("lt-runs");
    const Generated log = Generate(Shape::kLtRuns, 1 << 20);
    EXPECT_EQ(Count(log.body, "<eor>"), 1u);
    EXPECT_EQ(log.body.substr(log.body.size() - 7), "<eor>\r\n");
    EXPECT_GT(Count(log.body, "x<y "), 250000u);
    // The one '<' beyond the "x<y " pieces is that of "<eor>", so the body holds no other tag.
    EXPECT_EQ(Count(log.body, "<"), Count(log.body, "x<y ") + 1);
  }
}

TEST(LogGenerator, ParsesSizesAndShapes) {
  struct Row {
    const char* text;
    std::optional<std::uint64_t> size;
  };
  const Row rows[] = {
      {"4096", 4096},
      {"64K", 64 << 10},
      {"64k", 64 << 10},
      {"200M", std::uint64_t{200} << 20},
      {"1G", std::uint64_t{1} << 30},
      {"", std::nullopt},
      {"M", std::nullopt},
      {"12X", std::nullopt},
      {"-1", std::nullopt},
      {"1.5M", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Optionals are compared whole, so a row with nullopt passes only when the text is refused,
    // not when it parses as 0.
    EXPECT_EQ(ParseSize(row.text), row.size);
  }
  // Names and shapes have to map back to each other, so a shape added to AllShapes needs a name
  // that ParseShape knows.
  for (Shape shape : AllShapes()) EXPECT_EQ(ParseShape(ShapeName(shape)), shape);
  EXPECT_EQ(ParseShape("huge"), std::nullopt);
}

}  // namespace
}  // namespace qsomend::bench
