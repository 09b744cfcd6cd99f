// SPDX-License-Identifier: GPL-3.0-or-later
// Per-record cost of the record steps on realistic records, and how it grows with the record's
// length. Each iteration makes the record afresh; BM_MakeRecord is that part alone, to
// subtract.
#include <benchmark/benchmark.h>

#include "bench/micro_records.h"
#include "engine/transforms.h"

namespace qsomend::bench {
namespace {

void BM_MakeRecord(benchmark::State& state) {
  OverRealisticRecords(state, [](Conversion&) {});
}
BENCHMARK(BM_MakeRecord);

void BM_Sound(benchmark::State& state) {
  OverRealisticRecords(state,
                       [](Conversion& c) { benchmark::DoNotOptimize(c.RecordText.Sound()); });
}
BENCHMARK(BM_Sound);

void BM_ProcessComment(benchmark::State& state) {
  OverRealisticRecords(state, [](Conversion& c) { ProcessComment(c, BenchSettings()); });
}
BENCHMARK(BM_ProcessComment);

void BM_ProcessNotes(benchmark::State& state) {
  OverRealisticRecords(state, [](Conversion& c) { ProcessNotes(c); });
}
BENCHMARK(BM_ProcessNotes);

void BM_ProcessMode(benchmark::State& state) {
  OverRealisticRecords(state, [](Conversion& c) { ProcessMode(c); });
}
BENCHMARK(BM_ProcessMode);

void BM_FindComment(benchmark::State& state) {
  OverRealisticRecords(state, [](Conversion& c) {
    benchmark::DoNotOptimize(c.RecordText.Find(FieldClass::kComment));
  });
}
BENCHMARK(BM_FindComment);

// Every step a sound record goes through, in the run's order.
void BM_AllSteps(benchmark::State& state) {
  OverRealisticRecords(state, [](Conversion& c) {
    if (!c.RecordText.Sound()) return;
    ProcessComment(c, BenchSettings());
    ProcessNotes(c);
    ProcessMode(c);
    c.Unusable.clear();
  });
}
BENCHMARK(BM_AllSteps);

// Long records: with the filler in front, every step has to look past it. The fit is to N,
// the record's length: a large RMS says the cost grows faster than the record.
template <class Step>
void OverLongRecord(benchmark::State& state, Step step) {
  const std::string text = LongRecord(state.range(0));
  Conversion conversion;
  conversion.BandText = "20";
  conversion.RecordText = Record(text);
  step(conversion);  // untimed, so the timed calls find their memory in place
  for (auto _ : state) {
    conversion.RecordText = Record(text);
    step(conversion);
    benchmark::DoNotOptimize(conversion.RecordText.Gathered().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetComplexityN(static_cast<std::int64_t>(text.size()));
}

void BM_MakeRecordLong(benchmark::State& state) {
  OverLongRecord(state, [](Conversion&) {});
}
BENCHMARK(BM_MakeRecordLong)->RangeMultiplier(8)->Range(64, 1 << 18)->Complexity(benchmark::oN);

void BM_AllStepsLong(benchmark::State& state) {
  OverLongRecord(state, [](Conversion& c) {
    if (!c.RecordText.Sound()) return;
    ProcessComment(c, BenchSettings());
    ProcessNotes(c);
    ProcessMode(c);
  });
}
BENCHMARK(BM_AllStepsLong)->RangeMultiplier(8)->Range(64, 1 << 18)->Complexity(benchmark::oN);

}  // namespace
}  // namespace qsomend::bench
