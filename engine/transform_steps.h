// The transformations on a record text whose tag index is kept by a RecordEditor, so that a
// record is scanned once for all of them. transforms.h wraps each for callers that hold only
// the conversion.
#pragma once

#include "engine/conversion.h"
#include "engine/record_text.h"

namespace qsomend::steps {

// Without readBand the caller has already read the band with ReadBand.
void ProcessComment(Conversion& conversion, RecordEditor& record, const OperatorSettings& settings,
                    bool readBand = true);
// The comment stage's first step: BandText from the record's band field, if it has one with a
// length that can be used. True when it read one.
bool ReadBand(Conversion& conversion, RecordEditor& record);
void ExtractFrequency(Conversion& conversion, RecordEditor& record);
void ExtractQslManager(Conversion& conversion, RecordEditor& record);
void AddOperatorFields(Conversion& conversion, RecordEditor& record,
                       const OperatorSettings& settings);
void ProcessNotes(Conversion& conversion, RecordEditor& record);
void ProcessMode(Conversion& conversion, RecordEditor& record);

// Notes in conversion.Unusable that the field found for tag at position found (what FindTag
// gave) is left as it stands, its length being one the step cannot use, and counts it.
void LeaveAsItStands(Conversion& conversion, RecordEditor& record, std::string_view tag,
                     std::int64_t found);

}  // namespace qsomend::steps
