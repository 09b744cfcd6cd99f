// Converts records on worker threads, a batch at a time, and hands the output back in record
// order, so that a large log uses every core while the result stays byte for byte the same.
//
// The gathering thread decides for each record what the sequence of records decides: whether
// it may be converted at all and which band is in force for it. Everything else about a
// record depends on the record alone. Batches that nobody waits for are converted on the
// calling thread: a small log starts no thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/conversion.h"
#include "engine/tag_index.h"

namespace qsomend {

class RecordWorkers {
 public:
  // workers: threads to start once a first batch is full (0: none, convert on the caller).
  RecordWorkers(const OperatorSettings& settings, unsigned workers, std::size_t batchBytes);
  ~RecordWorkers();
  RecordWorkers(const RecordWorkers&) = delete;
  RecordWorkers& operator=(const RecordWorkers&) = delete;

  // Adds a record with the complete index of its text. sound: it may be converted; band: the
  // band in force for it.
  void Add(std::string_view text, const TagIndex& index, bool sound, std::string_view band);
  // Hands finished output to write, in order, and adds up the counts. With all, converts
  // what is still open and waits for every batch. Throws Error for the first record, in
  // record order, whose conversion failed; nothing after it is handed out.
  void Collect(const std::function<void(std::string_view)>& write, RunCounts& counts, bool all);

 private:
  struct Item {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::size_t bandOffset = 0;
    std::size_t bandSize = 0;
    std::size_t entries = 0;  // first of its index entries
    std::size_t entryCount = 0;
    bool sound = false;
  };
  struct Batch {
    std::string texts;
    std::string bands;
    std::vector<TagIndex::Entry> entries;
    std::vector<Item> items;
    std::string out;
    RunCounts counts;
    bool failed = false;
    std::string error;
    bool done = false;
  };

  void Submit();
  void ConvertHere();
  void Work();
  void Convert(Batch& batch, Conversion& conversion);

  const OperatorSettings& settings_;
  const unsigned workers_;
  const std::size_t batchBytes_;
  std::unique_ptr<Batch> open_;
  // Batches handed back, kept with their memory: fresh large buffers would cost the system
  // a page fault for every page of every batch.
  std::vector<std::unique_ptr<Batch>> spare_;
  Conversion callerConversion_;  // for batches converted on the calling thread

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<Batch*> queue_;                      // waiting for a worker
  std::deque<std::unique_ptr<Batch>> inFlight_;  // every submitted batch, in order
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace qsomend
