// Converts records on worker threads, a batch at a time, and hands the output back in record
// order, so that a large log uses every core while the result stays byte for byte the same.
//
// The only thing one record hands to the next is the band in force (BandText). A batch that
// meets a record needing the band before its own records set one waits for the batch before
// it to finish; batches are taken in order, so that one is always under way or done. Batches
// that no worker waits for are converted on the calling thread: a small log starts no thread.
// The calling thread also converts the oldest waiting batch itself rather than wait for
// output, so it is one of the converting threads and needs no core of its own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/conversion.h"
#include "engine/record_text.h"
#include "engine/tag_index.h"

namespace qsomend {

// A source line that holds a "<" and where it starts in a record text (0-based).
struct LineStart {
  std::size_t at = 0;
  std::uint64_t line = 0;
};

// Where a record's text came from, to name the source line of a field: the line of its first
// byte, and each later line that holds a "<" (only a "<" starts a field).
struct RecordLines {
  std::uint64_t first = 0;
  const LineStart* starts = nullptr;  // in order
  std::size_t count = 0;
  // The source line on which the byte at (0-based) stands.
  [[nodiscard]] std::uint64_t LineOf(std::size_t at) const;
};

class RecordWorkers {
 public:
  // workers: threads to start once a first batch is full (0: none, convert on the caller).
  // The caller converts too, whenever it would otherwise wait.
  // band: the band in force before the first record.
  RecordWorkers(const OperatorSettings& settings, unsigned workers, std::size_t batchBytes,
                std::string band);
  ~RecordWorkers();
  RecordWorkers(const RecordWorkers&) = delete;
  RecordWorkers& operator=(const RecordWorkers&) = delete;

  // Adds a record whose text ends at its first "<eor>" (at end), with the index of its text as
  // far as it was scanned while the record was gathered and the lines it came from. True when
  // that closed a batch, so that output may be ready to collect.
  bool Add(std::string_view text, std::size_t end, const TagIndex& index, const RecordLines& lines);
  // Converts a record too large for a batch on the calling thread, after every record before
  // it, without copying it: text and index are taken over.
  void ConvertAlone(std::string& text, std::size_t end, TagIndex& index, const RecordLines& lines,
                    const std::function<void(std::string_view)>& write, RunCounts& counts);
  // Hands finished output to write, in order, and adds up the counts. With all, converts
  // what is still open and waits for every batch. Throws Error for the first record, in
  // record order, whose conversion failed; nothing after it is handed out.
  void Collect(const std::function<void(std::string_view)>& write, RunCounts& counts, bool all);
  // The band in force after the last record collected, or at the record that failed.
  [[nodiscard]] const std::string& Band() const { return band_; }

 private:
  struct Item {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::size_t end = 0;
    TagIndex::Progress scanned;
    std::size_t entries = 0;  // first of its index entries in the batch
    std::size_t entryCount = 0;
    std::uint64_t firstLine = 0;
    std::size_t lineStarts = 0;  // first of its line starts in the batch
    std::size_t lineStartCount = 0;
  };
  struct Batch {
    std::uint64_t number = 0;
    std::string texts;
    std::vector<TagIndex::Entry> entries;
    std::vector<LineStart> lineStarts;
    std::vector<Item> items;
    std::string out;
    RunCounts counts;
    std::string band;            // in force after the batch
    std::exception_ptr failure;  // what the first failing record threw
    bool done = false;
  };

  enum class Outcome { kConverted, kCopied, kStopped };
  // bandRead: set when the record read its own band field without failing.
  Outcome ConvertOne(Conversion& conversion, EditorStorage& storage, std::size_t end,
                     const RecordLines& lines, const std::function<bool()>& bandBefore,
                     bool& bandRead, std::string& out);
  void Submit();
  void ConvertHere();
  void Work();
  void Convert(Batch& batch, Conversion& conversion);
  // Convert, then tells the threads waiting for output that the batch is done.
  void ConvertAndMarkDone(Batch& batch, Conversion& conversion);
  // The band in force after batch number; waits for it. False when the run is stopping.
  bool BandAfter(std::uint64_t number, std::string& band);
  void Publish(const Batch& batch);

  const OperatorSettings& settings_;
  const unsigned workers_;
  const std::size_t batchBytes_;
  std::unique_ptr<Batch> open_;
  std::uint64_t numbered_ = 0;
  std::string band_;  // after the last batch collected
  // Batches handed back, kept with their memory: fresh large buffers would cost the system
  // a page fault for every page of every batch.
  std::vector<std::unique_ptr<Batch>> spare_;
  Conversion callerConversion_;  // for batches converted on the calling thread

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<Batch*> queue_;                                  // waiting for a worker
  std::deque<std::unique_ptr<Batch>> inFlight_;               // every submitted batch, in order
  std::unordered_map<std::uint64_t, std::string> bandAfter_;  // published, until taken
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace qsomend
