// Notes split: DX4WIN's notes field holds the name and the QTH of the station worked.
#include "engine/record_text.h"
#include "engine/text.h"
#include "engine/transform_steps.h"

namespace qsomend::steps {

void ProcessNotes(Conversion& conversion, RecordEditor& record) {
  const std::int64_t p = record.FindTag("<notes:");
  if (p == 0) return;
  // A record that has a name or a QTH keeps its notes as they stand.
  if (record.FindTag("<name:") != 0 || record.FindTag("<qth:") != 0) return;
  const auto length = record.ReadFieldLengthOneOrTwo("<notes:", p);
  if (!length) {
    LeaveAsItStands(conversion, record, "<notes:", p);
    return;
  }
  // Kept apart from the record, which the removal below changes; reused, so that long notes
  // cost no allocation per record.
  thread_local std::string value;
  value.assign(record.FieldValue("<notes:", p, *length));

  // The separator is chosen by kind: a comma anywhere wins over "|", which wins over a space.
  std::string_view name = value;
  std::string_view qth;
  const std::string_view whole = value;
  const char separator = whole.find(',') != std::string_view::npos   ? ','
                         : whole.find('|') != std::string_view::npos ? '|'
                                                                     : ' ';
  if (const auto at = whole.find(separator); at != std::string_view::npos) {
    name = whole.substr(0, at);
    qth = whole.substr(at + 1);
    if (separator != ' ') {
      while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
      while (!qth.empty() && qth.front() == ' ') qth.remove_prefix(1);
    }
  }

  record.RemoveField("<notes:", p, *length);
  if (!name.empty()) {
    record.AppendNewField("name", name, conversion.WorkText);
    ++conversion.Counts.names;
  }
  if (!qth.empty()) {
    record.AppendNewField("qth", qth, conversion.WorkText);
    ++conversion.Counts.qths;
  }
}

}  // namespace qsomend::steps
