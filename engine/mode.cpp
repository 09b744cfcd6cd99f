// Mode normalization: DX4WIN's PSK and PSK3 become the standard mode PSK31.
#include "engine/record_text.h"
#include "engine/text.h"
#include "engine/transform_steps.h"

namespace qsomend::steps {

void ProcessMode(Conversion& conversion, RecordEditor& record) {
  const std::int64_t p = record.FindTag("<mode:");
  if (p == 0) return;
  const auto length = record.ReadFieldLengthOneDigit("<mode:", p);
  if (!length) {
    LeaveAsItStands(conversion, record, "<mode:", p);
    return;
  }
  const std::string_view value = record.Read(p + 8, length->length);
  if (!EqualsNoCase(value, "psk") && !EqualsNoCase(value, "psk3")) return;
  record.RemoveField("<mode:", p, *length);
  // Unlike an appended field, no space is put in front of "<eor>".
  record.Insert("<mode:5>PSK31 ", record.FindTag("<eor>"));
  ++conversion.Counts.modes;
}

}  // namespace qsomend::steps
