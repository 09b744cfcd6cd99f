// Cost of the record writer on realistic records, on long ones, and on records full of
// "  <" runs, where a collapse that deletes one space at a time would grow with the square.
#include <benchmark/benchmark.h>

#include "bench/micro_records.h"
#include "engine/record_writer.h"
#include "engine/tag_scan.h"
#include "engine/transforms.h"

namespace qsomend::bench {
namespace {

void BM_WriteRecord(benchmark::State& state) {
  std::string out;
  OverRealisticRecords(state, [&](Conversion& c) {
    WriteRecord(c.RecordText, out);
    if (out.size() > (1 << 20)) out.clear();  // as the run's buffer is flushed
  });
}
BENCHMARK(BM_WriteRecord);

// Everything the run does to one complete record, in its order.
void BM_WholeRecord(benchmark::State& state) {
  std::string out;
  OverRealisticRecords(state, [&](Conversion& c) {
    if (ValuesAreSound(c.RecordText)) {
      ProcessComment(c, BenchSettings());
      ProcessNotes(c);
      ProcessMode(c);
    }
    WriteRecord(c.RecordText, out);
    if (out.size() > (1 << 20)) out.clear();
  });
}
BENCHMARK(BM_WholeRecord);

template <class Make>
void WriteMade(benchmark::State& state, Make make) {
  const std::string record = make(state.range(0));
  std::string recordText = record;
  std::string out;
  // One call untimed, so the timed ones find their memory in place: first-touch page faults
  // on a fresh allocation cost more than the writing on some virtual machines.
  WriteRecord(recordText, out);
  for (auto _ : state) {
    recordText.assign(record);
    out.clear();
    WriteRecord(recordText, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(record.size()));
  state.SetComplexityN(static_cast<std::int64_t>(record.size()));
}

void BM_WriteRecordLong(benchmark::State& state) {
  WriteMade(state, LongRecord);
}
BENCHMARK(BM_WriteRecordLong)->RangeMultiplier(8)->Range(64, 1 << 18)->Complexity(benchmark::oN);

void BM_WriteRecordSpaceRuns(benchmark::State& state) {
  WriteMade(state, SpaceRunsRecord);
}
BENCHMARK(BM_WriteRecordSpaceRuns)
    ->RangeMultiplier(8)
    ->Range(64, 1 << 20)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace qsomend::bench
