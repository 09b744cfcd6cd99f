// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the record writer on realistic records, on long ones, and on records full of
// "  <" runs, where a collapse that deletes one space at a time would grow with the square.
// The output buffer hands its megabytes to a file that keeps nothing, as the run's buffer
// hands them to the disk.
#include <benchmark/benchmark.h>

#include "bench/micro_records.h"
#include "engine/record_writer.h"

namespace qsomend::bench {
namespace {

class Discard final : public OutputFile {
 public:
  void Write(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
  void Commit() override {}
};

void BM_WriteRecord(benchmark::State& state) {
  Discard file;
  OutputBuffer out(&file);
  OverRealisticRecords(state, [&](Conversion& c) { WriteRecord(c.RecordText, out); });
}
BENCHMARK(BM_WriteRecord);

// Making the record from its text is timed too: BM_MakeRecordLong (micro_steps.cpp) is that
// part alone for the long records.
template <class Make>
void WriteMade(benchmark::State& state, Make make) {
  const std::string text = make(state.range(0));
  Discard file;
  OutputBuffer out(&file);
  Record record(text);
  // One call untimed, so the timed ones find their memory in place: first-touch page faults
  // on a fresh allocation cost more than the writing on some virtual machines.
  WriteRecord(record, out);
  for (auto _ : state) {
    record = Record(text);
    WriteRecord(record, out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetComplexityN(static_cast<std::int64_t>(text.size()));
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
