// SPDX-License-Identifier: GPL-3.0-or-later
// Sources that other programs, editors and transfers have damaged. Each ends in a complete
// output or a clear message, loses no record and keeps every value byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/error.h"
#include "engine/run.h"
#include "qsomend/version.h"
#include "tests/support/adif_reader.h"
#include "tests/support/memory_file_system.h"

namespace qsomend::testing {
namespace {

// Feeds damaged logs through RunConversion on an in-memory file system and holds the result
// against tables of expected text. Convert makes one run and gathers its refusal, thrown error,
// output bytes and remaining paths into an Outcome. Records reads such an output back through
// ReadAdif and Fields, so rows can state records as plain text, while searches of the raw output
// check bytes that a reader might split differently. Rows that test the body put kHeader before
// it, and rows that test the header bring a whole source of their own.
const std::string kHeader = "ADIF export\r\n<adif_ver:5>3.1.0\r\n<eoh>\r\n";

// A finished run leaves both refusal and error empty: refusal is what RunConversion returned,
// error the message of an Error it threw.
struct Outcome {
  std::string refusal;
  std::string error;
  // Without a value when no output file exists, which differs from an output that exists and is
  // empty.
  std::optional<std::string> output;
  std::vector<std::string> files;
};

// The expected records in the tables hold no operator field, so this is the default for Convert.
OperatorSettings NoOperators() {
  OperatorSettings s;
  s.UseOperatorField = false;
  return s;
}

// toStream: the output is a stream (a FIFO or a device) rather than a file.
Outcome Convert(const std::string& source, const OperatorSettings& settings = NoOperators(),
                bool toStream = false) {
  // Built anew for each call, so no row can see the files of the row before it.
  MemoryFileSystem files;
  files.AddFile("/logs/log.adi", source);
  // The output path given below is empty, so the run derives the name from the source: log.adi
  // gives log_new.adi. The stream must stand under that name before the run starts.
  if (toStream) files.AddSpecialFile("/logs/log_new.adi");
  files.SetReadChunk(4093);  // lines and tags straddle reads
  Conversion conversion;
  NoProgress progress;
  Outcome outcome;
  try {
    outcome.refusal =
        RunConversion(conversion, {"/logs/log.adi", ""}, settings, progress, files).refusal;
  } catch (const Error& error) {
    // The function goes on after a throw, so that output and files show what a failed run left
    // behind.
    outcome.error = error.Message();
  }
  outcome.output = files.Contents("/logs/log_new.adi");
  outcome.files = files.FilePaths();
  return outcome;
}

// A record without its end tag gets a visible mark in place of "<eor>", so a lost or invented end
// shows in the comparison: "<call:5>QX3BB <comment:3>tnx (no <eor>)".
std::string Fields(const AdifRecord& record) {
  std::string text;
  for (const auto& field : record.fields) text += Field(field.name, field.value);
  return text + (record.terminated ? "<eor>" : "(no <eor>)");
}

// Escaping comes after the tags are built, so lengths count raw bytes: a call of QX, a NUL and AB
// reads "<call:5>QX\x00AB". Expected strings therefore spell the backslash out.
std::vector<std::string> Records(const std::string& output) {
  std::vector<std::string> records;
  for (const auto& record : ReadAdif(output).records) records.push_back(Printable(Fields(record)));
  return records;
}

// Here source is the whole file, header included.
struct RefusedCase {
  std::string name;
  std::string source;
};

TEST(BadInput, SourcesWithoutAHeaderEndAreRefusedBeforeAnyFileIsMade) {
  std::string binary;
  // The product wraps at 32 bits and the cast keeps the low 8 of the 9 bits left by the shift, so
  // the bytes look random but are the same on each run: i = 1 gives 0x13C, stored as 0x3C.
  for (unsigned i = 0; i < 70000; ++i) binary += static_cast<char>((i * 2654435761U) >> 23);
  const std::vector<RefusedCase> rows = {
      {"empty file", ""},
      {"no <eoh>", "ADIF export\r\n<call:5>QX2AA <eor>\r\n"},
      {"<eoh> cut in two by a Ctrl-Z", "ADIF export\r\n<eo\x1ah>\r\n<call:5>QX2AA <eor>\r\n"},
      {"<eoh> cut in two by a line end", "ADIF export\r\n<eo\r\nh>\r\n<call:5>QX2AA <eor>\r\n"},
      {"a binary file", binary},
      {"only NUL bytes", std::string(1000, '\0')},
      {"header lines beyond what a write holds", std::string(3 << 20, 'h') + "\r\n<eo h>\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = Convert(row.source);
    EXPECT_EQ(outcome.refusal, "No ADIF header end (<eoh>) in source file!");
    EXPECT_EQ(outcome.error, "");
    // With the source as the one path left, neither an output nor a temporary file was made.
    EXPECT_EQ(outcome.files, std::vector<std::string>{"/logs/log.adi"});
    // A stream cannot take back a header once given: it gets nothing.
    const Outcome streamed = Convert(row.source, NoOperators(), true);
    EXPECT_EQ(streamed.refusal, "No ADIF header end (<eoh>) in source file!");
    // Comparing with "" also demands that the stream still exists, since an optional without a
    // value is unequal to it.
    EXPECT_EQ(streamed.output, "");
  }
}

// A UTF-16 log has its header end, but not in ASCII: it is refused as what it is, before any
// file is made or a stream given anything, and only for a byte-order mark at its very start.
TEST(BadInput, AUtf16LogIsRefusedAsSuch) {
  // Widens ASCII only, by pairing each character with a zero byte: 'A' becomes 00 41 in big-endian
  // order and 41 00 in little-endian, after the matching mark.
  const auto wide = [](std::string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
    for (const char c : text) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
  };
  const std::string log = "ADIF export\r\n<eoh>\r\n<call:5>QX2AA <eor>\r\n";
  // The third row has a readable "<eoh>", so only the mark can be the ground for refusing it. The
  // wide rows have none in ASCII, so an overlooked mark would show as the other refusal text.
  const std::vector<RefusedCase> rows = {
      {"little-endian", wide(log, false)},
      {"big-endian", wide(log, true)},
      {"a mark and an ASCII log after it", "\xff\xfe" + log},
      {"a mark alone", "\xfe\xff"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = Convert(row.source);
    EXPECT_EQ(outcome.refusal, "UTF-16 text is not supported: save the log as ASCII or UTF-8");
    EXPECT_EQ(outcome.files, std::vector<std::string>{"/logs/log.adi"});
    const Outcome streamed = Convert(row.source, NoOperators(), true);
    EXPECT_EQ(streamed.refusal, outcome.refusal);
    EXPECT_EQ(streamed.output, "");
  }
  // Those bytes elsewhere, and a UTF-8 mark, are text like any other.
  for (const std::string& source : {"\r\n\xff\xfe" + log, "\xef\xbb\xbf" + log}) {
    const Outcome outcome = Convert(source);
    EXPECT_EQ(outcome.refusal, "");
    EXPECT_EQ(outcome.error, "");
  }
}

struct ConvertedCase {
  std::string name;
  std::string body;                  // after kHeader
  // Left empty, it skips the comparison of records; kept and the order of calls are still checked.
  std::vector<std::string> records;  // fields of each output record, as Fields() shows them
  std::string kept;                  // bytes that must come out as they stand
};

TEST(BadInput, DamagedRecordsComeOutWholeAndInOrder) {
  // Texts with NUL bytes need an explicit length, because a bare literal would end at the first
  // NUL: 13 is 8 for "<call:5>" plus 5 for the value. Some expected records differ from the source
  // because the conversion changes them. Fields of length 0 are dropped, and the 14 bytes of notes
  // become a name of 4 and a qth of 8, the comma and space between them gone, placed after the
  // comment.
  const std::vector<ConvertedCase> rows = {
      {"a record without <eor> at the end",
       "<call:5>QX2AA <eor>\r\n<call:5>QX3BB <comment:3>tnx\r\n",
       {"<call:5>QX2AA <eor>", "<call:5>QX3BB <comment:3>tnx (no <eor>)"},
       "<comment:3>tnx"},
      {"a length that runs past the record: written as it stands",
       "<call:5>QX2AA <comment:40>short <band:3>20M <eor>\r\n<call:5>QX3BB <eor>\r\n",
       {},
       "<comment:40>short <band:3>20M <eor>"},
      {"a length of 99 on a short value, then a good record",
       "<call:5>QX2AA <comment:99>short <eor>\r\n<call:5>QX3BB <mode:3>PSK <eor>\r\n",
       {},
       "<comment:99>short <eor>"},
      {"a length of 0",
       "<call:5>QX2AA <comment:0><band:3>20M <notes:0> <eor>\r\n",
       {"<call:5>QX2AA <band:3>20M <eor>"},
       "<band:3>20M"},
      {"NUL bytes in a value and between fields",
       std::string("<call:5>QX\0AB \0 <comment:4>a\0b\0 <eor>\r\n", 38),
       {std::string("<call:5>QX\\x00AB <comment:4>a\\x00b\\x00 <eor>")},
       std::string("<call:5>QX\0AB", 13)},
      {"a field tag split across lines",
       "<call:5>QX2AA <comm\r\nent:5>hello <band:3>20M <eor>\r\n",
       {"<call:5>QX2AA <band:3>20M <eor>"},
       "<comm ent:5>hello"},
      {"8-bit and UTF-8 bytes in values",
       "<call:5>QX2AA <address:5>J\xc3\xb6rg <notes:14>J\xf6rg, M\xfcnchen\xa0 "
       "<comment:3>\xe9t\xe9 "
       "<eor>\r\n",
       {"<call:5>QX2AA <address:5>J\\xc3\\xb6rg <comment:3>\\xe9t\\xe9 <name:4>J\\xf6rg "
        "<qth:8>M\\xfcnchen\\xa0 <eor>"},
       "<address:5>J\xc3\xb6rg"},
      {"a Ctrl-Z between records: the log goes on",
       "<call:5>QX2AA <eor>\r\n\x1a<call:5>QX3BB <eor>\r\n",
       {"<call:5>QX2AA <eor>", "<call:5>QX3BB <eor>"},
       "\x1a<call:5>QX3BB"},
      {"a Ctrl-Z inside a value stays in it",
       "<call:5>QX2AA <band:3>40M <comment:9>ab\x1a"
       "cd 7.0 <eor>\r\n<call:5>QX3BB <eor>\r\n",
       {"<call:5>QX2AA <band:3>40M <comment:9>ab\\x1acd 7.0 <eor>", "<call:5>QX3BB <eor>"},
       "<comment:9>ab\x1a"
       "cd 7.0"},
      {"a Ctrl-Z closing the file, blank lines after it",
       "<call:5>QX2AA <eor>\r\n\x1a\r\n\r\n\t \x1a",
       {"<call:5>QX2AA <eor>"},
       "<call:5>QX2AA"},
      {"CR alone and LF alone as line ends",
       "<call:5>QX2AA\r<band:3>20M\r<eor>\r<call:5>QX3BB\n<band:3>40M\n<eor>\n",
       {"<call:5>QX2AA <band:3>20M <eor>", "<call:5>QX3BB <band:3>40M <eor>"},
       "<band:3>40M"},
      {"a value that holds <eor>: written as it stands, the next record kept",
       "<call:5>QX2AA <comment:9>x <eor> y <band:3>20M <eor>\r\n<call:5>QX3BB <eor>\r\n",
       {},
       "<comment:9>x <eor>"},
      {"a record with two <eor> on one line and text between",
       "<call:5>QX2AA <eor> junk <call:5>QX3BB <eor>\r\n",
       {"<call:5>QX2AA <eor>", "<call:5>QX3BB <eor>"},
       "<eor> junk"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = Convert(kHeader + row.body);
    ASSERT_EQ(outcome.refusal, "");
    ASSERT_EQ(outcome.error, "");
    // Must stop the test here, as the checks below dereference the output.
    ASSERT_TRUE(outcome.output.has_value());
    // Where a length overruns its record, a reader that obeys it swallows what follows: the 40
    // bytes from "short" in the source reach past the next call, QX3BB.
    if (!row.records.empty()) {
      EXPECT_EQ(Records(*outcome.output), row.records) << Printable(*outcome.output);
    }
    EXPECT_NE(outcome.output->find(row.kept), std::string::npos) << Printable(*outcome.output);
    // Whatever the damage, every record the source ends with "<eor>" is in the output: the
    // calls come out in the source's order.
    std::vector<std::string> calls;
    // Searches plain text, not parsed tags, so calls inside an overlong value count too. The
    // offset 8 is the size of "<call:5>", and a call of another length would go unseen on both
    // sides, so new rows should keep to five bytes.
    for (std::size_t at = row.body.find("<call:5>"); at != std::string::npos;
         at = row.body.find("<call:5>", at + 1)) {
      calls.push_back(row.body.substr(at + 8, 5));
    }
    std::vector<std::string> written;
    const std::string& out = *outcome.output;
    for (std::size_t at = out.find("<call:5>"); at != std::string::npos;
         at = out.find("<call:5>", at + 1)) {
      written.push_back(out.substr(at + 8, 5));
    }
    // Comparing whole lists catches a call that is lost, doubled or out of place.
    EXPECT_EQ(written, calls) << Printable(out);
  }
}

// A length that a step cannot use leaves its field as it stands; the run goes on.
TEST(BadInput, ALengthThatCannotBeUsedLeavesItsFieldAndTheRunGoesOn) {
  struct Row {
    std::string name;
    std::string body;
    std::string kept;
  };
  // Each kept text includes the space after the value, so the field must come out unchanged up to
  // its separator. A line end inside a tag comes out as one space, hence "<comment:1 2>". The
  // lengths 34 and 13 carry the NUL byte into the strings.
  const std::vector<Row> rows = {
      {"a mode length that is no digit", "<call:5>QX2AA <mode:x>PSK <eor>\r\n", "<mode:x>PSK "},
      {"a type indicator after a one-digit comment length",
       "<call:5>QX2AA <comment:5:S>hello <eor>\r\n", "<comment:5:S>hello "},
      {"an empty band length", "<call:5>QX2AA <band:>20M <eor>\r\n", "<band:>20M "},
      {"a NUL byte in a notes length", std::string("<call:5>QX2AA <notes:\x01\0>ab <eor>\r\n", 34),
       std::string("<notes:\x01\0>ab ", 13)},
      {"a comment length split across lines", "<call:5>QX2AA <comment:1\r\n2>hello <eor>\r\n",
       "<comment:1 2>hello "},
      {"a negative notes length", "<call:5>QX2AA <notes:-2>Tom <eor>\r\n", "<notes:-2>Tom "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A good record goes first, so the count of 2 below needs both it and the damaged one to be
    // written and ended.
    const Outcome outcome = Convert(kHeader + "<call:5>QX1ZZ <eor>\r\n" + row.body);
    EXPECT_EQ(Printable(outcome.error), "");
    ASSERT_TRUE(outcome.output.has_value());
    EXPECT_NE(outcome.output->find(row.kept), std::string::npos) << Printable(*outcome.output);
    EXPECT_EQ(ReadAdif(*outcome.output).records.size(), 2U);
  }
}

// The header ends where a read of the source ends: its lines must still come out whole.
TEST(BadInput, HeaderLinesSurviveReadBoundaries) {
  // The second line's end closes the engine's first read of 256 KiB.
  const std::string first = "ADIF export";
  // Sizes the line so that its CR LF is the last thing in the block: 11 + 2 + 262129 + 2 = 262144.
  // The 4 stands for the two line ends, so a change to first keeps the sum right.
  const std::string second(262144 - first.size() - 4, 'B');
  const std::string source =
      first + "\r\n" + second + "\r\n<adif_ver:5>3.1.0\r\n<eoh>\r\n<call:5>QX2AA <eor>\r\n";
  MemoryFileSystem files;
  files.AddFile("/logs/log.adi", source);
  // Larger than the engine's read, so the file system does not cut it short and the boundary falls
  // where the lines were measured for. Convert's small chunk would move it, which is why the run
  // is set up by hand.
  files.SetReadChunk(1 << 20);
  Conversion conversion;
  NoProgress progress;
  OperatorSettings settings;
  settings.UseOperatorField = false;
  (void)RunConversion(conversion, {"/logs/log.adi", ""}, settings, progress, files);
  const std::string output = files.Contents("/logs/log_new.adi").value_or("");
  // The conversion puts an empty line and its own line between the source's header lines and
  // "<eoh>".
  const std::string expected = first + "\r\n" + second + "\r\n<adif_ver:5>3.1.0\r\n\r\n" +
                               std::string(kConverterLine) + "\r\n<eoh>\r\n";
  // A plain true or false keeps a failure from printing the 256 KiB header; the second excerpt
  // starts 44 bytes before the boundary at 262144.
  EXPECT_TRUE(output.compare(0, expected.size(), expected) == 0)
      << "output starts: " << Printable(output.substr(0, 80))
      << " ... and at the header's end: " << Printable(output.substr(262100, 120));
  EXPECT_EQ(ReadAdif(output).records.size(), 1u);
}

}  // namespace
}  // namespace qsomend::testing
