// Per-record cost of the transformations on realistic records, and how it grows with the
// record's length. Each iteration sets the record text afresh; BM_SetRecordText is that part
// alone, to subtract.
#include <benchmark/benchmark.h>

#include "bench/micro_records.h"
#include "engine/record_text.h"
#include "engine/tag_scan.h"
#include "engine/transforms.h"

namespace qsomend::bench {
namespace {

void BM_SetRecordText(benchmark::State& state) {
  OverRealisticRecords(state, [](Conversion&) {});
}
BENCHMARK(BM_SetRecordText);

void BM_ValuesAreSound(benchmark::State& state) {
  OverRealisticRecords(
      state, [](Conversion& c) { benchmark::DoNotOptimize(ValuesAreSound(c.RecordText)); });
}
BENCHMARK(BM_ValuesAreSound);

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

void BM_FindTagComment(benchmark::State& state) {
  OverRealisticRecords(
      state, [](Conversion& c) { benchmark::DoNotOptimize(FindTag(c.RecordText, "<comment:")); });
}
BENCHMARK(BM_FindTagComment);

// Long records: with the filler in front, every step has to look past it. The fit is to N,
// the record's length: a large RMS says the cost grows faster than the record.
template <class Step>
void OverLongRecord(benchmark::State& state, Step step) {
  const std::string record = LongRecord(state.range(0));
  Conversion conversion;
  conversion.BandText = "20";
  conversion.RecordText.assign(record);
  step(conversion);  // untimed, so the timed calls find their memory in place
  for (auto _ : state) {
    conversion.RecordText.assign(record);
    step(conversion);
    benchmark::DoNotOptimize(conversion.RecordText.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(record.size()));
  state.SetComplexityN(static_cast<std::int64_t>(record.size()));
}

void BM_ProcessCommentLong(benchmark::State& state) {
  OverLongRecord(state, [](Conversion& c) { ProcessComment(c, BenchSettings()); });
}
BENCHMARK(BM_ProcessCommentLong)->RangeMultiplier(8)->Range(64, 1 << 18)->Complexity(benchmark::oN);

void BM_ProcessNotesLong(benchmark::State& state) {
  OverLongRecord(state, [](Conversion& c) { ProcessNotes(c); });
}
BENCHMARK(BM_ProcessNotesLong)->RangeMultiplier(8)->Range(64, 1 << 18)->Complexity(benchmark::oN);

void BM_ProcessModeLong(benchmark::State& state) {
  OverLongRecord(state, [](Conversion& c) { ProcessMode(c); });
}
BENCHMARK(BM_ProcessModeLong)->RangeMultiplier(8)->Range(64, 1 << 18)->Complexity(benchmark::oN);

void BM_ValuesAreSoundLong(benchmark::State& state) {
  OverLongRecord(state,
                 [](Conversion& c) { benchmark::DoNotOptimize(ValuesAreSound(c.RecordText)); });
}
BENCHMARK(BM_ValuesAreSoundLong)->RangeMultiplier(8)->Range(64, 1 << 18)->Complexity(benchmark::oN);

}  // namespace
}  // namespace qsomend::bench
