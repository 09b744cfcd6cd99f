#include "engine/record_workers.h"

#include <algorithm>

#include "engine/record_text.h"
#include "engine/record_writer.h"
#include "engine/transform_steps.h"

namespace qsomend {
namespace {

void AddCounts(RunCounts& total, const RunCounts& part) {
  total.records += part.records;
  total.frequency += part.frequency;
  total.qslVia += part.qslVia;
  total.operators += part.operators;
  total.names += part.names;
  total.qths += part.qths;
  total.modes += part.modes;
  total.passedThrough += part.passedThrough;
  total.unusableLengths += part.unusableLengths;
  for (const std::string& place : part.unusablePlaces) {
    if (total.unusablePlaces.size() >= kListedPlaces) break;
    total.unusablePlaces.push_back(place);
  }
}

// The places of the record's fields left as they stood, in the source's order, as far as the
// list has room.
void ListPlaces(Conversion& conversion, const RecordLines& lines) {
  std::vector<std::string>& places = conversion.Counts.unusablePlaces;
  if (places.size() >= kListedPlaces || conversion.Unusable.empty()) return;
  std::stable_sort(conversion.Unusable.begin(), conversion.Unusable.end(),
                   [](const UnusableLength& a, const UnusableLength& b) { return a.at < b.at; });
  for (const UnusableLength& field : conversion.Unusable) {
    if (places.size() >= kListedPlaces) break;
    places.push_back("line " + std::to_string(lines.LineOf(field.at)) + ": " +
                     std::string(field.name) + " length '" + field.length + "'");
  }
}

}  // namespace

std::uint64_t RecordLines::LineOf(std::size_t at) const {
  const LineStart* end = starts + count;
  const LineStart* after = std::upper_bound(
      starts, end, at, [](std::size_t x, const LineStart& start) { return x < start.at; });
  return after == starts ? first : std::prev(after)->line;
}

RecordWorkers::RecordWorkers(const OperatorSettings& settings, unsigned workers,
                             std::size_t batchBytes, std::string band)
    : settings_(settings), workers_(workers), batchBytes_(batchBytes), band_(std::move(band)) {
  // Before the first batch stands the band the run started with.
  bandAfter_[0] = band_;
}

RecordWorkers::~RecordWorkers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  done_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool RecordWorkers::Add(std::string_view text, std::size_t end, const TagIndex& index,
                        const RecordLines& lines) {
  if (!open_) {
    if (spare_.empty()) {
      open_ = std::make_unique<Batch>();
    } else {
      open_ = std::move(spare_.back());
      spare_.pop_back();
    }
    open_->number = ++numbered_;
  }
  Item item;
  item.offset = open_->texts.size();
  item.size = text.size();
  item.end = end;
  item.scanned = index.Scanned();
  item.entries = open_->entries.size();
  item.entryCount = index.Entries().size();
  item.firstLine = lines.first;
  item.lineStarts = open_->lineStarts.size();
  item.lineStartCount = lines.count;
  open_->entries.insert(open_->entries.end(), index.Entries().begin(), index.Entries().end());
  open_->lineStarts.insert(open_->lineStarts.end(), lines.starts, lines.starts + lines.count);
  open_->texts.append(text);
  open_->items.push_back(item);
  if (open_->texts.size() < batchBytes_) return false;
  if (workers_ > 0) {
    Submit();
  } else {
    ConvertHere();
  }
  return true;
}

void RecordWorkers::ConvertHere() {
  std::unique_ptr<Batch> batch = std::move(open_);
  Convert(*batch, callerConversion_);
  const std::lock_guard lock(mutex_);
  batch->done = true;
  inFlight_.push_back(std::move(batch));
}

void RecordWorkers::Submit() {
  if (!open_) return;
  if (threads_.empty()) {
    threads_.reserve(workers_);
    for (unsigned i = 0; i < workers_; ++i) threads_.emplace_back([this] { Work(); });
  }
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(open_.get());
    inFlight_.push_back(std::move(open_));
  }
  work_.notify_one();
}

void RecordWorkers::Work() {
  Conversion conversion;
  for (;;) {
    Batch* batch = nullptr;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      batch = queue_.front();
      queue_.pop_front();
    }
    ConvertAndMarkDone(*batch, conversion);
  }
}

void RecordWorkers::ConvertAndMarkDone(Batch& batch, Conversion& conversion) {
  Convert(batch, conversion);
  {
    const std::lock_guard lock(mutex_);
    batch.done = true;
  }
  done_.notify_all();
}

bool RecordWorkers::BandAfter(std::uint64_t number, std::string& band) {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return stopping_ || bandAfter_.count(number) != 0; });
  if (stopping_) return false;
  band = bandAfter_[number];
  bandAfter_.erase(number);
  return true;
}

void RecordWorkers::Publish(const Batch& batch) {
  {
    const std::lock_guard lock(mutex_);
    bandAfter_[batch.number] = batch.band;
  }
  done_.notify_all();
}

RecordWorkers::Outcome RecordWorkers::ConvertOne(Conversion& conversion, EditorStorage& storage,
                                                 std::size_t end, const RecordLines& lines,
                                                 const std::function<bool()>& bandBefore,
                                                 bool& bandRead, std::string& out) {
  conversion.Unusable.clear();
  RecordEditor record(conversion.RecordText, storage, true);
  const bool sound = ValuesAreSound(record.Text(), record.Index(), end);
  if (sound) {
    // The record was cut at its first "<eor>", which no value holds: the end tag is there.
    record.KnownEndTag(end);
    // The band field, if it can be read, decides; else the band from the records before.
    if (steps::ReadBand(conversion, record)) {
      bandRead = true;
    } else if (!bandBefore()) {
      return Outcome::kStopped;
    }
    steps::ProcessComment(conversion, record, settings_, false);
    steps::ProcessNotes(conversion, record);
    steps::ProcessMode(conversion, record);
    ListPlaces(conversion, lines);
  } else {
    ++conversion.Counts.passedThrough;
  }
  record.Settle();
  WriteRecord(record.Text(), record.Index(), out);
  ++conversion.Counts.records;
  return sound ? Outcome::kConverted : Outcome::kCopied;
}

void RecordWorkers::ConvertAlone(std::string& text, std::size_t end, TagIndex& index,
                                 const RecordLines& lines,
                                 const std::function<void(std::string_view)>& write,
                                 RunCounts& counts) {
  Collect(write, counts, true);
  Conversion& conversion = callerConversion_;
  conversion.Counts = {};
  conversion.BandText = band_;
  conversion.RecordText.swap(text);
  EditorStorage storage;
  storage.index = std::move(index);
  std::string out;
  bool bandRead = false;
  try {
    (void)ConvertOne(
        conversion, storage, end, lines, [] { return true; }, bandRead, out);
  } catch (...) {
    band_ = conversion.BandText;
    throw;
  }
  band_ = conversion.BandText;
  conversion.RecordText.clear();
  {
    // The next batch takes its band from here, not from the batch before this record.
    const std::lock_guard lock(mutex_);
    bandAfter_[numbered_] = band_;
  }
  write(out);
  AddCounts(counts, conversion.Counts);
}

void RecordWorkers::Convert(Batch& batch, Conversion& conversion) {
  EditorStorage storage;
  conversion.Counts = {};
  bool bandKnown = false;  // the band of the batch before, once a record needed it
  // Made once: a std::function made for every record would allocate every time.
  const std::function<bool()> bandBefore = [&] {
    if (!bandKnown && !BandAfter(batch.number - 1, conversion.BandText)) return false;
    bandKnown = true;
    return true;
  };
  batch.out.reserve(batch.texts.size() + batch.texts.size() / 4);
  for (const Item& item : batch.items) {
    conversion.RecordText.assign(batch.texts, item.offset, item.size);
    const TagIndex::Entry* first = batch.entries.data() + item.entries;
    storage.index.Resume(first, first + item.entryCount, item.scanned);
    const RecordLines lines{item.firstLine, batch.lineStarts.data() + item.lineStarts,
                            item.lineStartCount};
    try {
      // Once a record has read its own band, the band before the batch no longer matters.
      bool bandRead = false;
      const Outcome outcome =
          ConvertOne(conversion, storage, item.end, lines, bandBefore, bandRead, batch.out);
      bandKnown = bandKnown || bandRead;
      if (outcome == Outcome::kStopped) return;
    } catch (...) {
      // Handed to the gathering thread, which throws it in its turn.
      batch.failure = std::current_exception();
      break;
    }
  }
  batch.counts = conversion.Counts;
  // A batch none of whose records read a band hands the band before it on unchanged, also
  // when it failed: the band stands as it was at the failing record.
  if (!bandKnown && !BandAfter(batch.number - 1, conversion.BandText)) return;
  batch.band = conversion.BandText;
  Publish(batch);
}

void RecordWorkers::Collect(const std::function<void(std::string_view)>& write, RunCounts& counts,
                            bool all) {
  if (all && open_) {
    // With no thread started yet, the caller converts what is left itself.
    if (!threads_.empty()) {
      Submit();
    } else {
      ConvertHere();
    }
  }
  // Bound the memory: with too many batches under way, wait for the oldest.
  const std::size_t limit = all ? 0 : static_cast<std::size_t>(workers_) + 2;
  for (;;) {
    std::unique_ptr<Batch> batch;
    Batch* help = nullptr;
    {
      std::unique_lock lock(mutex_);
      if (inFlight_.empty()) return;
      if (!inFlight_.front()->done) {
        if (inFlight_.size() <= limit) return;
        if (!queue_.empty()) {
          // Rather than wait, convert the oldest batch no worker has taken yet. Every batch
          // before it is then under way, so a band it waits for is sure to come.
          help = queue_.front();
          queue_.pop_front();
        } else {
          done_.wait(lock, [this] { return inFlight_.front()->done; });
        }
      }
      if (help == nullptr) {
        batch = std::move(inFlight_.front());
        inFlight_.pop_front();
      }
    }
    if (help != nullptr) {
      ConvertAndMarkDone(*help, callerConversion_);
      continue;
    }
    if (!batch->out.empty()) write(batch->out);
    AddCounts(counts, batch->counts);
    band_ = batch->band;
    if (batch->failure) std::rethrow_exception(batch->failure);
    batch->texts.clear();
    batch->entries.clear();
    batch->lineStarts.clear();
    batch->items.clear();
    batch->out.clear();
    batch->failure = nullptr;
    batch->done = false;
    spare_.push_back(std::move(batch));
  }
}

}  // namespace qsomend
