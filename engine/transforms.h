// The per-record transformations, run in this order for every record: ProcessComment (which
// runs ExtractFrequency, ExtractQslManager and AddOperatorFields), ProcessNotes, ProcessMode.
// Each edits conversion.RecordText in place; none adds a field the record already has, and a
// field whose length a step cannot use is left as it stands (conversion.Unusable).
#pragma once

#include <cstdint>

#include "engine/conversion.h"

namespace qsomend {

void ProcessComment(Conversion& conversion, const OperatorSettings& settings);
void ExtractFrequency(Conversion& conversion);
void ExtractQslManager(Conversion& conversion);
void AddOperatorFields(Conversion& conversion, const OperatorSettings& settings);
void ProcessNotes(Conversion& conversion);
void ProcessMode(Conversion& conversion);

// Steps of ExtractFrequency, on WorkText and CommentText.
void NormalizeSeparator(Conversion& conversion);
void CheckFrequencyDigits(Conversion& conversion);
void RemoveFrequencyFromComment(Conversion& conversion, std::int64_t mhzDigits);

}  // namespace qsomend
