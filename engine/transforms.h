// The per-record transformations, run in this order for every record: ProcessComment (which
// runs ExtractFrequency, ExtractQslManager and AddOperatorFields), ProcessNotes, ProcessMode.
// Each edits conversion.RecordText in place and throws Error only for a length the number
// conversion refuses.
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
