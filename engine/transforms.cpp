#include "engine/transforms.h"

#include "engine/transform_steps.h"

namespace qsomend {
namespace {

// Each step on its own: an editor over the record text for the one call.
template <class Step, class... Arguments>
void OnRecord(Conversion& conversion, Step step, const Arguments&... arguments) {
  RecordEditor record(conversion.RecordText);
  step(conversion, record, arguments...);
}

}  // namespace

void ProcessComment(Conversion& conversion, const OperatorSettings& settings) {
  OnRecord(
      conversion,
      [](Conversion& c, RecordEditor& r, const OperatorSettings& s) {
        steps::ProcessComment(c, r, s);
      },
      settings);
}

void ExtractFrequency(Conversion& conversion) {
  OnRecord(conversion, steps::ExtractFrequency);
}
void ExtractQslManager(Conversion& conversion) {
  OnRecord(conversion, steps::ExtractQslManager);
}
void AddOperatorFields(Conversion& conversion, const OperatorSettings& settings) {
  OnRecord(conversion, steps::AddOperatorFields, settings);
}
void ProcessNotes(Conversion& conversion) {
  OnRecord(conversion, steps::ProcessNotes);
}
void ProcessMode(Conversion& conversion) {
  OnRecord(conversion, steps::ProcessMode);
}

}  // namespace qsomend
