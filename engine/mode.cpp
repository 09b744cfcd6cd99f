// Mode normalization: DX4WIN's PSK and PSK3 become the standard mode PSK31.
#include "engine/record_text.h"
#include "engine/text.h"
#include "engine/transforms.h"

namespace qsomend {

void ProcessMode(Conversion& conversion) {
  std::string& record = conversion.RecordText;
  const std::int64_t p = FindTag(record, "<mode:");
  if (p == 0) return;
  const FieldLength length = ReadFieldLengthOneDigit(record, "<mode:");
  const std::string value = LowerCase(Copy(record, p + 8, length.length));
  if (value != "psk" && value != "psk3") return;
  RemoveField(record, "<mode:", length);
  // Unlike an appended field, no space is put in front of "<eor>".
  Insert("<mode:5>PSK31 ", record, FindTag(record, "<eor>"));
  ++conversion.Counts.modes;
}

}  // namespace qsomend
