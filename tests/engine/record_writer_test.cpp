// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/record_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/engine/plain_reading.h"
#include "tests/support/memory_file_system.h"

namespace qsomend {
namespace {

// Lays out one record alone in a fresh buffer that has no file behind it, so the bytes stay in the
// buffer and can be read back. Writing uses the record up: it must be empty afterwards.
std::string Write(const std::string& text) {
  Record record(text);
  OutputBuffer out;
  WriteRecord(record, out);
  EXPECT_TRUE(record.Empty());
  return std::string(out.Bytes());
}

// A line ends at the first "<" found after a quarter, then a third, then half of what is left, and
// the fourth line takes the rest. In the second row the text has 60 bytes, so n is 15. The band's
// "<" at index 15 is passed over because the search starts at index 16, and the cut falls at index
// 27, in front of the mode.
TEST(RecordWriter, FourLinesCutNearAQuarterAThirdAndAHalf) {
  struct Row {
    const char* name;
    const char* record;
    const char* written;
  } rows[] = {
      {"worked example",
       " <call:5>QX2AA <qso_date:8>20040101 <time_on:4>1200 <band:3>20M <mode:3>SSB "
       "<rst_sent:2>59 <rst_rcvd:2>59 <eor>",
       "<call:5>QX2AA <qso_date:8>20040101 \r\n"
       "   <time_on:4>1200 <band:3>20M \r\n"
       "   <mode:3>SSB <rst_sent:2>59 \r\n"
       "   <rst_rcvd:2>59 <eor>\r\n"},
      {"a < at position n + 1 runs on to the next field",
       " <call:5>QX2AA <band:3>20M <mode:3>SSB <time_on:4>1200 <eor>",
       "<call:5>QX2AA <band:3>20M \r\n"
       "   <mode:3>SSB \r\n"
       "   <time_on:4>1200 \r\n"
       "   <eor>\r\n"},
      {"spaces in front of a < collapse",
       " <call:5>QX2AA <band:3>20M   <rst_sent:3>599  <mode:5>PSK31 <eor>",
       "<call:5>QX2AA <band:3>20M \r\n"
       "   <rst_sent:3>599 \r\n"
       "   <mode:5>PSK31 \r\n"
       "   <eor>\r\n"},
      {"two leading spaces", "  <call:5>QX2AA <eor>",
       "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n"},
      {"short record: the line without a later < takes the rest", " <call:5>QX2AA <eor>",
       "<call:5>QX2AA \r\n   <eor>\r\n   \r\n   \r\n"},
      {"text after eor stays on line 4",
       " <call:5>QX2AA <band:3>20M <mode:3>SSB <time_on:4>1200 <eor> x",
       "<call:5>QX2AA <band:3>20M \r\n"
       "   <mode:3>SSB \r\n"
       "   <time_on:4>1200 \r\n"
       "   <eor> x\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Write(row.record), row.written);
  }
}

// In the second row the qth declares 10 bytes, "Riverton" and two spaces, so of the three spaces
// in front of the mode only the last is a separator and nothing collapses. In the third row all
// the "<c" to "<g" lie within the 20 declared bytes, and the first place to cut is the end tag.
TEST(RecordWriter, ValuesAreWrittenByteForByte) {
  struct Row {
    const char* name;
    const char* record;
    const char* written;
  } rows[] = {
      {"spaces inside a value stay", " <comment:12>hello  world <eor>",
       "<comment:12>hello  world \r\n   <eor>\r\n   \r\n   \r\n"},
      // The value's own trailing spaces are the value's; only the space outside collapses.
      {"trailing spaces of a value", " <name:3>Tom <qth:10>Riverton   <mode:5>PSK31 <eor>",
       "<name:3>Tom \r\n   <qth:10>Riverton   \r\n   <mode:5>PSK31 \r\n   <eor>\r\n"},
      {"a < inside a value starts no line", " <comment:20>a<b  <c <d <e <f <g <eor>",
       "<comment:20>a<b  <c <d <e <f <g \r\n   <eor>\r\n   \r\n   \r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Write(row.record), row.written);
  }
}

// One writer and one buffer serve record after record: each comes out as it would alone.
TEST(RecordWriter, RecordAfterRecordIntoOneBuffer) {
  const std::string texts[] = {" <call:5>QX2AA   <band:3>20M  <mode:3>SSB <eor>", " <a:1>x <eor>",
                               "  <comment:8>a  <b  c  <eor> x"};
  OutputBuffer out;
  std::string expected;
  for (const std::string& text : texts) {
    Record record(text);
    WriteRecord(record, out);
    // Write uses a new buffer each time, so the expected text cannot be influenced by the records
    // written before.
    expected += Write(text);
  }
  EXPECT_EQ(out.Bytes(), expected);
}

// The bytes reach the file in their order, pieces larger than the buffer too; a held buffer
// (a stream before the source's header end is known) hands over nothing until released.
TEST(OutputBuffer, HandsTheBytesOverInOrder) {
  testing::MemoryFileSystem files;
  const auto file = files.CreateOutput("/out.adi", {});
  const std::string pieces[] = {"header",
                                std::string(3u << 20, 'a'),
                                std::string(600000, 'b'),
                                std::string(600000, 'c'),
                                std::string(2u << 20, 'd'),
                                "end"};
  std::string expected;
  {
    // The second argument starts the buffer held. Both the append of 3 MiB and the explicit Flush
    // below must then leave the file untouched.
    OutputBuffer out(file.get(), true);
    out.AppendLine(pieces[0]);
    out.Append(pieces[1]);
    out.Flush();
    EXPECT_EQ(files.Traffic().bytesWritten, 0U);
    out.Release();
    for (std::size_t i = 2; i < std::size(pieces); ++i) out.Append(pieces[i]);
    out.Flush();
  }
  file->Commit();
  for (const std::string& piece : pieces) expected += piece;
  // AppendLine put a line end behind the first piece, which the plain concatenation lacks.
  expected.insert(pieces[0].size(), "\r\n");
  // Compared as a bool, so that a mismatch does not print megabytes of text.
  EXPECT_TRUE(files.Contents("/out.adi") == expected);
  EXPECT_EQ(files.Traffic().bytesWritten, expected.size());
}

TEST(RecordWriter, ManySpaceRunsCollapseInOnePass) {
  std::string record = " ";
  for (int i = 0; i < 20000; ++i) record += "<a:1>x     ";
  record += "<eor>";
  const std::string out = Write(record);
  EXPECT_EQ(out.find("x  "), std::string::npos);
  // Each field shrinks to 7 bytes, "<a:1>x" and one space. Added to these are 5 for the end tag,
  // three indents of 3 and four line ends of 2, which makes 140022; the record's leading space is
  // dropped.
  EXPECT_EQ(out.size(), 20000U * 7 + 5 + 3 * 3 + 4 * 2);
}

// The layout rules spelled out character by character: which bytes are inside values, which
// spaces go, where the lines break.
std::string PlainLayout(const std::string& record) {
  // Two marks for each byte: inside for the bytes of declared values, lt for each "<" outside
  // them. A "<" that starts no valid tag is marked as well, since a line may be cut there too.
  std::vector<bool> inside(record.size(), false);
  std::vector<bool> lt(record.size(), false);
  for (std::size_t at = record.find('<'); at != std::string::npos; at = record.find('<', at + 1)) {
    lt[at] = true;
    FieldTag tag;
    if (ParseFieldTag(record, at, tag) != TagParse::kTag) continue;
    // A declared length may reach past the record, as "<f:12>" at the end does; the value then
    // stops where the record stops.
    const std::size_t end = static_cast<std::size_t>(
        std::min<std::uint64_t>(record.size(), at + tag.length + tag.valueLength));
    for (std::size_t i = at + tag.length; i < end; ++i) inside[i] = true;
    // The loop goes on at at + 1, so this makes the next search start right behind the value, also
    // when the value is empty.
    at = end - 1;
  }
  // "  <" outside values loses its first space until none is left.
  std::string text;
  std::vector<bool> textLt;
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (record[i] == ' ' && !inside[i]) {
      std::size_t j = i;
      while (j < record.size() && record[j] == ' ' && !inside[j]) ++j;
      // Jumps to the last space of the run, so that exactly one is copied. Runs that end at a
      // value, at other text or at the end of the record keep their length.
      if (j < record.size() && lt[j] && j - i >= 2) i = j - 1;
    }
    text += record[i];
    // Collapsing shifts the indexes, so the marks are carried along with the bytes they belong to.
    textLt.push_back(lt[i]);
  }
  std::string out;
  std::size_t start = 0;
  bool exhausted = false;
  for (const std::size_t k : {4U, 3U, 2U}) {
    std::string line;
    if (!exhausted) {
      // The share is taken of the text still left, not of the whole record, so where one line ends
      // decides where the next may end.
      const std::size_t n = (text.size() - start) / k;
      std::size_t end = start + n + 1;
      while (end < text.size() && !textLt[end]) ++end;
      // With no later "<" this line takes all the rest, and the remaining lines come out as indent
      // and line end only.
      exhausted = end >= text.size();
      end = std::min(end, text.size());
      line = text.substr(start, end - start);
      start = end;
    }
    // Only one space is taken off, and only on the first line, which has no indent.
    if (k == 4 && !line.empty() && line[0] == ' ') line.erase(0, 1);
    out += (k == 4 ? "" : "   ") + line + "\r\n";
  }
  return out + "   " + text.substr(start) + "\r\n";
}

// A record text with a field after its first end tag: the lines are cut at the "<" in their
// order. (The run never hands over such a record.)
TEST(RecordWriter, AFieldAfterTheEndTagIsLaidOutInOrder) {
  const std::string record = " <a:1>x<d:5>a<b  <eor><a:1>x <f:12>";
  EXPECT_EQ(Write(record), PlainLayout(record));
  // The literal text checks PlainLayout itself. The second "<a:1>" is not cut off: it stands at
  // index 22, while the search for the second line's end starts at index 24 and stops at "<f:12>".
  EXPECT_EQ(Write(record), "<a:1>x<d:5>a<b  \r\n   <eor><a:1>x \r\n   <f:12>\r\n   \r\n");
}

TEST(RecordWriter, RandomRecordsFollowTheRulesToTheLetter) {
  std::mt19937 random(31);
  // The pieces are chosen to collide: space runs of different lengths, "<" inside and outside
  // values, an empty value, and "<f:12>", whose length swallows whatever pieces follow it.
  const std::vector<std::string> pieces = {" ",        "  ",         "   ",   "<a:1>x",
                                           "<b:3>y  ", "<c:2> <",    "<eor>", "<",
                                           "zz",       "<d:5>a<b  ", "<e:0>", "<f:12>"};
  // One writer and one buffer for all, as in a run.
  OutputBuffer out;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    SCOPED_TRACE(text);
    // The buffer keeps growing over the rounds, so only the bytes added by this record are
    // compared.
    const std::size_t before = out.Bytes().size();
    Record record(text);
    WriteRecord(record, out);
    ASSERT_EQ(out.Bytes().substr(before), PlainLayout(text));
  }
}

// A changed record is laid out from its runs (the gathered text around the fields cut out, the
// appended fields in front of the end tag) as its whole text would be.
TEST(RecordWriter, ChangedRecordsAreLaidOutAsTheirText) {
  std::mt19937 random(77);
  const std::vector<std::string> pieces = {
      " ", "  ",   "<call:5>QX2AA",   "<comment:3>a<b", "<notes:3>Tom", "<mode:3>PSK",
      "<", "zz  ", "<comment: 3>abc", "<band:3>20M",    "<a:12>",       "<call:5"};
  const FieldClass kinds[] = {FieldClass::kComment, FieldClass::kNotes, FieldClass::kMode};
  OutputBuffer out;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int count = static_cast<int>(random() % 10);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    if (random() % 5 != 0) text += random() % 2 == 0 ? " <eor>" : "<eor>";
    SCOPED_TRACE(text);
    Record record(text);
    for (int step = static_cast<int>(random() % 4); step > 0; --step) {
      if (random() % 2 == 0) {
        const Field* field = record.Find(kinds[random() % std::size(kinds)]);
        if (field == nullptr) continue;
        if (const auto length = record.ReadFieldLength(*field, LengthForm::kOneOrTwoDigits)) {
          record.RemoveField(*field, *length);
        }
      } else if (random() % 2 == 0) {
        record.AppendField(FieldClass::kOperator, random() % 2 == 0 ? "QX7OP" : "a  <b");
      } else {
        record.AppendFields("<mode:5>PSK31 ");
      }
    }
    const std::string changed = record.Text();
    const std::size_t before = out.Bytes().size();
    WriteRecord(record, out);
    ASSERT_EQ(out.Bytes().substr(before), PlainLayout(changed)) << changed;
  }
}

// A record that grew past a megabyte before its end lists only what a lookup can find: it is laid
// out by reading its text afresh, to the same lines as a record that lists everything.
TEST(RecordWriter, ALargeRecordIsLaidOutByTheSameRules) {
  std::string filler;
  while (filler.size() < (std::size_t{3} << 20)) filler += "<a:1>x  <  zz <b:3>y  ";
  const std::string source =
      "<call:5>QX2AA   <comment:3>a<b " + filler + "  <notes:3>Tom <mode:3>PSK   <eor>  tail\r\n";
  Record record;
  SourceLines lines;
  std::size_t at = 0;
  while (!record.Ended()) {
    const std::string_view piece = std::string_view(source).substr(at, 1u << 16);
    at += record.Gather(piece, at + piece.size() == source.size(), lines);
  }
  record.Finish();
  ASSERT_FALSE(record.ListsAll());
  record.RemoveField(*record.Find(FieldClass::kNotes), {1, 3});
  record.AppendField(FieldClass::kQth, "Riverton");
  const std::string changed = record.Text();
  OutputBuffer out;
  WriteRecord(record, out);
  EXPECT_TRUE(out.Bytes() == PlainLayout(changed));
}

}  // namespace
}  // namespace qsomend
