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
// The comment stage's first step: BandText from the record's band field, if it has one.
void ReadBand(Conversion& conversion, RecordEditor& record);
void ExtractFrequency(Conversion& conversion, RecordEditor& record);
void ExtractQslManager(Conversion& conversion, RecordEditor& record);
void AddOperatorFields(Conversion& conversion, RecordEditor& record,
                       const OperatorSettings& settings);
void ProcessNotes(Conversion& conversion, RecordEditor& record);
void ProcessMode(Conversion& conversion, RecordEditor& record);

}  // namespace qsomend::steps
