// What the transformations share: how a field's length is read when a step needs it.
#include "engine/transforms.h"

#include <cstdio>

namespace qsomend {
namespace {

constexpr std::size_t kPlacesKept = 5;
constexpr std::size_t kLengthTextShown = 20;

// The length text as written, cut short and with control bytes shown as \xHH.
std::string Shown(std::string_view text) {
  std::string shown;
  for (const char c : text.substr(0, kLengthTextShown)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  if (text.size() > kLengthTextShown) shown += "...";
  return shown;
}

}  // namespace

std::optional<FieldLength> ReadUsableLength(Conversion& conversion, std::int64_t p,
                                            std::string_view tag, LengthForm form) {
  const Record& record = conversion.RecordText;
  if (auto length = record.ReadFieldLength(p, tag, form)) return length;
  RunCounts& counts = conversion.Counts;
  ++counts.unusableLengths;
  if (counts.unusableLengthPlaces.size() < kPlacesKept) {
    // "<comment:" names the field "comment".
    const std::string_view name = tag.substr(1, tag.size() - 2);
    counts.unusableLengthPlaces.push_back("line " + std::to_string(record.LineOf(p)) + ": " +
                                          std::string(name) + " length '" +
                                          Shown(record.LengthText(p, tag)) + "'");
  }
  return std::nullopt;
}

}  // namespace qsomend
