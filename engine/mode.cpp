// Mode normalization: DX4WIN's PSK and PSK3 become the standard mode PSK31.
#include "engine/text.h"
#include "engine/transforms.h"

namespace qsomend {

void ProcessMode(Conversion& conversion) {
  constexpr TagText kModeTag = "<mode:";
  Record& record = conversion.RecordText;
  const std::int64_t p = record.FindTag(kModeTag);
  if (p == 0) return;
  const auto length = ReadUsableLength(conversion, p, kModeTag, LengthForm::kOneDigit);
  if (!length) return;
  const std::string_view value = record.FieldValue(p, kModeTag, *length);
  if (!EqualsNoCase(value, "psk") && !EqualsNoCase(value, "psk3")) return;
  record.RemoveField(p, kModeTag, *length);
  // Unlike an appended field, no space is put in front of "<eor>".
  record.Insert("<mode:5>PSK31 ", record.EndTag());
  ++conversion.Counts.modes;
}

}  // namespace qsomend
