// SPDX-License-Identifier: GPL-3.0-or-later
// Record texts for the micro benchmarks: realistic ones from the log generator, and long
// ones built to show whether a step's cost grows faster than the record.
#pragma once

#include <benchmark/benchmark.h>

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

// Runs step on every realistic record in turn, the record made afresh from its text each time
// (its tags read once, as the run reads them while gathering).
template <class Step>
void OverRealisticRecords(benchmark::State& state, Step step) {
  const std::vector<std::string>& records = RealisticRecords();
  Conversion conversion;
  std::size_t i = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::string& record = records[i];
    i = (i + 1) % records.size();
    conversion.RecordText = Record(record);
    bytes += static_cast<std::int64_t>(record.size());
    step(conversion);
    benchmark::DoNotOptimize(conversion.RecordText.Gathered().data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(bytes);
}

}  // namespace qsomend::bench
