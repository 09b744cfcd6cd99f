#include "engine/transforms.h"

#include "engine/transform_steps.h"

namespace qsomend {

void ProcessComment(Conversion& conversion, const OperatorSettings& settings) {
  RecordEditor record(conversion.RecordText);
  steps::ProcessComment(conversion, record, settings);
}

void ExtractFrequency(Conversion& conversion) {
  RecordEditor record(conversion.RecordText);
  steps::ExtractFrequency(conversion, record);
}

void ExtractQslManager(Conversion& conversion) {
  RecordEditor record(conversion.RecordText);
  steps::ExtractQslManager(conversion, record);
}

void AddOperatorFields(Conversion& conversion, const OperatorSettings& settings) {
  RecordEditor record(conversion.RecordText);
  steps::AddOperatorFields(conversion, record, settings);
}

void ProcessNotes(Conversion& conversion) {
  RecordEditor record(conversion.RecordText);
  steps::ProcessNotes(conversion, record);
}

void ProcessMode(Conversion& conversion) {
  RecordEditor record(conversion.RecordText);
  steps::ProcessMode(conversion, record);
}

}  // namespace qsomend
