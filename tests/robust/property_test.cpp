// SPDX-License-Identifier: GPL-3.0-or-later
// Generated logs, converted through the in-memory file system: every terminated record comes
// out once and in order, with every field it brought unchanged except the ones the conversion
// moves, whose content comes back as the added fields say; stray text between fields survives;
// the header survives; a record the rules do not touch keeps its fields in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/conversion.h"
#include "engine/run.h"
#include "tests/support/adif_reader.h"
#include "tests/support/log_generator.h"
#include "tests/support/memory_file_system.h"

namespace qsomend::testing {
namespace {

std::string Describe(const std::vector<AdifField>& fields) {
  std::string text;
  for (const auto& field : fields) text += Printable(Field(field.name, field.value));
  return text;
}

// Converts log in a fresh conversion, reading the source in pieces of readChunk bytes.
AdifLog Convert(const GeneratedLog& log, std::size_t readChunk, std::string& output) {
  MemoryFileSystem files;
  files.AddFile("/logs/log.adi", log.bytes);
  files.SetReadChunk(readChunk);
  Conversion conversion;
  NoProgress progress;
  const RunResult result =
      RunConversion(conversion, {"/logs/log.adi", ""}, log.settings, progress, files);
  EXPECT_EQ(result.refusal, "");
  EXPECT_EQ(result.outputPath, "/logs/log_new.adi");
  EXPECT_EQ(files.FilePaths(), (std::vector<std::string>{"/logs/log.adi", "/logs/log_new.adi"}))
      << "only the output may be left beside the source";
  output = files.Contents("/logs/log_new.adi").value_or("");
  return ReadAdif(output);
}

TEST(GeneratedLogs, EveryRecordComesOutOnceInOrderWithItsFields) {
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const GeneratedLog log = GenerateLog(seed);
    std::string output;
    const AdifLog converted = Convert(log, 1 << 20, output);

    ASSERT_TRUE(converted.hasHeaderEnd) << Printable(output);
    EXPECT_EQ(Printable(converted.header), Printable(log.expectedHeader));
    ASSERT_EQ(converted.records.size(), log.records.size()) << "source:\n"
                                                            << Printable(log.bytes) << "\noutput:\n"
                                                            << Printable(output);
    for (std::size_t i = 0; i < log.records.size(); ++i) {
      const ExpectedRecord& want = log.records[i];
      const AdifRecord& got = converted.records[i];
      SCOPED_TRACE("record " + std::to_string(i) + ": " + Printable(want.sourceText));
      EXPECT_EQ(got.terminated, want.terminated);
      EXPECT_EQ(Describe(got.fields), Describe(want.expected));
    }
    EXPECT_EQ(Printable(converted.outsideText), Printable(log.outsideText));
  }
}

// Converting an output again changes no record: no step adds a field that the record already
// has, so the second conversion finds nothing left to move. Only the comment, which is always
// written back in front of "<eor>", may come to stand at the end.
TEST(GeneratedLogs, ConvertingTheOutputAgainChangesNoRecord) {
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const GeneratedLog log = GenerateLog(seed);
    std::string first;
    const AdifLog once = Convert(log, 1 << 20, first);
    GeneratedLog output = log;
    output.bytes = first;
    std::string second;
    const AdifLog twice = Convert(output, 1 << 20, second);
    ASSERT_EQ(twice.records.size(), once.records.size()) << Printable(first);
    for (std::size_t i = 0; i < once.records.size(); ++i) {
      SCOPED_TRACE("record " + std::to_string(i) + ": " + Printable(log.records[i].sourceText));
      std::vector<AdifField> expected = once.records[i].fields;
      const auto comment = std::find_if(expected.begin(), expected.end(),
                                        [](const AdifField& f) { return f.name == "comment"; });
      if (twice.records[i].fields != expected && comment != expected.end()) {
        const AdifField moved = *comment;
        expected.erase(comment);
        expected.push_back(moved);
      }
      EXPECT_EQ(Describe(twice.records[i].fields), Describe(expected));
      EXPECT_EQ(twice.records[i].terminated, once.records[i].terminated);
    }
    EXPECT_EQ(Printable(twice.outsideText), Printable(once.outsideText));
  }
}

// Reads may hand out fewer bytes than asked (pipes, network folders): where the pieces end must
// not change a byte of the output.
TEST(GeneratedLogs, OutputDoesNotDependOnHowReadsAreCut) {
  for (std::uint64_t seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const GeneratedLog log = GenerateLog(seed);
    std::string whole;
    (void)Convert(log, 1 << 20, whole);
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, 3 + seed % 61}) {
      SCOPED_TRACE("reads of " + std::to_string(chunk) + " bytes");
      std::string pieces;
      (void)Convert(log, chunk, pieces);
      ASSERT_EQ(Printable(pieces), Printable(whole)) << "source:\n" << Printable(log.bytes);
    }
  }
}

// Each record is laid out on four lines; lines 2 to 4 start with three spaces and a "<".
TEST(GeneratedLogs, RecordsAreWrittenAsFourLines) {
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    GeneratorOptions options;
    options.strayLessThan = false;
    GeneratedLog log = GenerateLog(seed, options);
    std::string output;
    (void)Convert(log, 4096, output);
    const std::size_t body = output.find("<eoh>\r\n");
    ASSERT_NE(body, std::string::npos);
    // Values with line breaks of their own make extra physical lines (none followed by spaces
    // here); count the line starts the layout makes: a record's lines 2 to 4 start with three
    // spaces.
    std::size_t indented = 0;
    for (std::size_t at = output.find("\r\n   ", body); at != std::string::npos;
         at = output.find("\r\n   ", at + 2)) {
      ++indented;
    }
    EXPECT_EQ(indented, 3 * log.records.size()) << Printable(output);
  }
}

}  // namespace
}  // namespace qsomend::testing
