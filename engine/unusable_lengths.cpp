// Fields left as they stood because a step could not use their length: what is kept of each,
// so that the summary can say where they stand.
#include "engine/record_text.h"
#include "engine/transform_steps.h"

namespace qsomend::steps {
namespace {

constexpr std::size_t kShownBytes = 20;

}  // namespace

void LeaveAsItStands(Conversion& conversion, RecordEditor& record, std::string_view tag,
                     std::int64_t found) {
  // The length as written: from the tag's ":" to the next ">", or to the end of the text.
  const std::string_view text = record.Text();
  const std::string_view rest = text.substr(static_cast<std::size_t>(found - 1) + tag.size());
  const std::string_view length = rest.substr(0, rest.find('>'));
  std::string shown;
  for (const char c : length.substr(0, kShownBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else {
      shown += c;
    }
  }
  if (length.size() > kShownBytes) shown += "...";
  conversion.Unusable.push_back(
      {record.OriginalPlace(found), tag.substr(1, tag.size() - 2), std::move(shown)});
  ++conversion.Counts.unusableLengths;
}

}  // namespace qsomend::steps
