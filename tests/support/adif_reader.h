// SPDX-License-Identifier: GPL-3.0-or-later
// A plain ADIF reader of our own for checking output, written apart from the engine so that
// the engine's scan is not trusted to judge itself. A field is "<NAME:DIGITS>" or
// "<NAME:DIGITS:T>"; its value is the next DIGITS bytes, whatever they hold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qsomend::testing {

struct AdifField {
  std::string name;  // as written
  std::string value;
  friend bool operator==(const AdifField&, const AdifField&) = default;
};

struct AdifRecord {
  std::vector<AdifField> fields;
  bool terminated = false;  // ended by "<eor>"
};

struct AdifLog {
  std::string header;  // every byte in front of the first "<eoh>"
  bool hasHeaderEnd = false;
  std::vector<AdifRecord> records;
  std::string outsideText;  // bytes outside fields and record ends after the header, minus
                            // spaces, CR and LF: what layout may not touch
};

[[nodiscard]] AdifLog ReadAdif(std::string_view bytes);

// "<name:length>value " as the tests write fields.
[[nodiscard]] std::string Field(std::string_view name, std::string_view value);

// Bytes shown readably in failure messages: controls and bytes above 126 as \xNN.
[[nodiscard]] std::string Printable(std::string_view bytes);

}  // namespace qsomend::testing
