// SPDX-License-Identifier: GPL-3.0-or-later
// Seeded DX4WIN-style logs together with what their conversion must give, record by record.
//
// The comments are built from pieces whose fate the conversion rules settle on their own (a
// frequency of the record's band, a QSL manager, listed operator calls, calls that no rule
// takes, filler words without digits), so the expected fields follow from the rules without
// running the engine. Around them the generator varies what must not matter: line ends, lines
// split between fields, two records on a line, values with trailing spaces, line breaks, "<"
// and 8-bit bytes, tags in any case with leading zeros or a type, stray text between fields, a
// cut-off last record, Ctrl-Z bytes in values and between fields, and one that closes the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "tests/support/adif_reader.h"

namespace qsomend::testing {

struct ExpectedRecord {
  std::string sourceText;           // the record as it stands in the source, for messages
  std::vector<AdifField> source;    // its fields, in order
  std::vector<AdifField> expected;  // the output record's fields, in order
  bool terminated = true;           // false for a cut-off last record, copied unconverted
};

struct GeneratedLog {
  std::string bytes;
  std::string expectedHeader;  // the output's bytes in front of its "<eoh>"
  std::vector<ExpectedRecord> records;
  std::string outsideText;  // stray text between fields, minus spaces, CR and LF
  qsomend::OperatorSettings settings;
};

struct GeneratorOptions {
  // Stray text holding "<" (no field tag) between fields, and band and mode tags whose length
  // is no number; readers that treat every "<" as a tag cannot take them.
  bool strayLessThan = true;
};

[[nodiscard]] GeneratedLog GenerateLog(std::uint64_t seed, const GeneratorOptions& options = {});

}  // namespace qsomend::testing
