// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/micro_records.h"

#include "bench/log_generator.h"

namespace qsomend::bench {

// Builds the benchmarks' input texts. The realistic records and the settings are function-local
// statics, made on the first call and shared by reference afterwards, so a first call inside a
// timed loop would be timed too. The two parameterised builders return a new string on each call.
const std::vector<std::string>& RealisticRecords() {
  static const std::vector<std::string> records = [] {
    std::vector<std::string> all;
    RecordMaker maker(1);
    for (int i = 0; i < 4096; ++i) all.push_back(JoinAsRecordText(maker.Next()));
    return all;
  }();
  return records;
}

const OperatorSettings& BenchSettings() {
  static const OperatorSettings settings{true, true, {"QX7OP", "QX9OP"}, "QX7OP"};
  return settings;
}

std::string LongRecord(std::int64_t fields) {
  std::string text = " <call:5>QX4AB <qso_date:8>20040315 <time_on:4>1830";
  for (std::int64_t i = 0; i < fields; ++i) text += " <app_qsomend_memo:21>worked during contest";
  text +=
      " <band:3>20M <mode:3>PSK <notes:13>Jan, Riverton"
      " <comment:32>14 070kHz QSL via QX5MG op QX9OP <eor>";
  return text;
}

std::string SpaceRunsRecord(std::int64_t runs) {
  std::string text = " <call:5>QX4AB <band:3>20M <mode:3>PSK";
  for (std::int64_t i = 0; i < runs / 2; ++i) text += "  <r:1>x";
  const std::int64_t inside = runs - runs / 2;
  // Each run inside the value is three bytes, so the declared length must be inside * 3. With runs
  // = 5, two go in front of tags, three inside, and the length is 9.
  text += " <app_qsomend_runs:" + std::to_string(inside * 3) + ">";
  for (std::int64_t i = 0; i < inside; ++i) text += "  <";
  text += " <notes:13>Jan, Riverton <comment:32>14 070kHz QSL via QX5MG op QX9OP <eor>";
  return text;
}

}  // namespace qsomend::bench
