// SPDX-License-Identifier: GPL-3.0-or-later
// A whole run of a generated log held in memory: reading the lines, gathering the records,
// every step and the writer, with no disk in the way. The log is the benchmark script's normal
// shape at the size given.
#include <benchmark/benchmark.h>

#include "bench/log_generator.h"
#include "bench/micro_records.h"
#include "engine/run.h"
#include "tests/support/memory_file_system.h"

namespace qsomend::bench {
namespace {

class StringOutput final : public Output {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

void BM_RunGeneratedLog(benchmark::State& state) {
  StringOutput log;
  (void)WriteLog(Shape::kNormal, static_cast<std::uint64_t>(state.range(0)), 1, log);
  testing::MemoryFileSystem files;
  files.AddFile("/logs/log.adi", log.text);
  NoProgress progress;
  Conversion conversion;
  std::uint64_t records = 0;
  for (auto _ : state) {
    const RunResult result = RunConversion(conversion, {"/logs/log.adi", "/logs/log_new.adi"},
                                           BenchSettings(), progress, files);
    records = result.counts.records;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(log.text.size()));
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_RunGeneratedLog)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qsomend::bench
