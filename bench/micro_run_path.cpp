// The record as the run converts it: one tag index, built once, kept by a RecordEditor through
// every step and handed to the writer, in storage reused from record to record. Each
// iteration builds the index afresh; BM_BuildIndex is that part alone, to subtract.
#include <benchmark/benchmark.h>

#include "bench/micro_records.h"
#include "engine/record_text.h"
#include "engine/record_writer.h"
#include "engine/tag_index.h"
#include "engine/transform_steps.h"

namespace qsomend::bench {
namespace {

template <class Step>
void OverIndexedRecords(benchmark::State& state, Step step) {
  const std::vector<std::string>& records = RealisticRecords();
  Conversion conversion;
  EditorStorage storage;
  std::string out;
  std::size_t i = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::string& source = records[i];
    i = (i + 1) % records.size();
    conversion.RecordText.assign(source);
    bytes += static_cast<std::int64_t>(source.size());
    RecordEditor record(conversion.RecordText, storage);
    step(conversion, record, out);
    if (out.size() > (1 << 20)) out.clear();  // as the run's buffer is flushed
    benchmark::DoNotOptimize(conversion.RecordText.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(bytes);
}

void BM_BuildIndex(benchmark::State& state) {
  OverIndexedRecords(state, [](Conversion&, RecordEditor&, std::string&) {});
}
BENCHMARK(BM_BuildIndex);

void BM_StepValuesAreSound(benchmark::State& state) {
  OverIndexedRecords(state, [](Conversion&, RecordEditor& record, std::string&) {
    benchmark::DoNotOptimize(ValuesAreSound(record.Text(), record.Index()));
  });
}
BENCHMARK(BM_StepValuesAreSound);

void BM_StepProcessComment(benchmark::State& state) {
  OverIndexedRecords(state, [](Conversion& conversion, RecordEditor& record, std::string&) {
    steps::ProcessComment(conversion, record, BenchSettings());
  });
}
BENCHMARK(BM_StepProcessComment);

void BM_StepProcessNotes(benchmark::State& state) {
  OverIndexedRecords(state, [](Conversion& conversion, RecordEditor& record, std::string&) {
    steps::ProcessNotes(conversion, record);
  });
}
BENCHMARK(BM_StepProcessNotes);

void BM_StepProcessMode(benchmark::State& state) {
  OverIndexedRecords(state, [](Conversion& conversion, RecordEditor& record, std::string&) {
    steps::ProcessMode(conversion, record);
  });
}
BENCHMARK(BM_StepProcessMode);

void BM_StepWriteRecord(benchmark::State& state) {
  OverIndexedRecords(state, [](Conversion&, RecordEditor& record, std::string& out) {
    WriteRecord(record.Text(), record.Index(), out);
  });
}
BENCHMARK(BM_StepWriteRecord);

// Everything the run does to one complete record once it is gathered, in its order.
void BM_RunPathWholeRecord(benchmark::State& state) {
  OverIndexedRecords(state, [](Conversion& conversion, RecordEditor& record, std::string& out) {
    if (ValuesAreSound(record.Text(), record.Index())) {
      steps::ProcessComment(conversion, record, BenchSettings());
      steps::ProcessNotes(conversion, record);
      steps::ProcessMode(conversion, record);
    }
    WriteRecord(record.Text(), record.Index(), out);
  });
}
BENCHMARK(BM_RunPathWholeRecord);

}  // namespace
}  // namespace qsomend::bench
