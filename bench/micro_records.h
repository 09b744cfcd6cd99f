// Record texts for the micro benchmarks: realistic ones from the log generator, and long
// ones built to show whether a step's cost grows faster than the record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/conversion.h"

namespace qsomend::bench {

// Record texts as the run hands them to the transformations (each source line after one
// space), from the normal shape with a fixed seed.
const std::vector<std::string>& RealisticRecords();

// The settings of the benchmark script's command line.
const OperatorSettings& BenchSettings();

// A record of `fields` filler fields, with band, mode, notes and comment after them, so each
// step has to look past all the filler.
std::string LongRecord(std::int64_t fields);

// A record of `runs` "  <" runs: half in front of field tags, half inside one declared value.
std::string SpaceRunsRecord(std::int64_t runs);

}  // namespace qsomend::bench
