#include "engine/record_workers.h"

#include "engine/error.h"
#include "engine/record_text.h"
#include "engine/record_writer.h"
#include "engine/tag_index.h"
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
}

}  // namespace

RecordWorkers::RecordWorkers(const OperatorSettings& settings, unsigned workers,
                             std::size_t batchBytes)
    : settings_(settings), workers_(workers), batchBytes_(batchBytes) {}

RecordWorkers::~RecordWorkers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void RecordWorkers::Add(std::string_view text, const TagIndex& index, bool sound,
                        std::string_view band) {
  if (!open_) {
    if (spare_.empty()) {
      open_ = std::make_unique<Batch>();
    } else {
      open_ = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  Item item;
  item.offset = open_->texts.size();
  item.size = text.size();
  item.sound = sound;
  if (sound) {
    item.bandOffset = open_->bands.size();
    item.bandSize = band.size();
    open_->bands.append(band);
    item.entries = open_->entries.size();
    item.entryCount = index.Entries().size();
    open_->entries.insert(open_->entries.end(), index.Entries().begin(), index.Entries().end());
  }
  open_->texts.append(text);
  open_->items.push_back(item);
  if (open_->texts.size() < batchBytes_) return;
  if (workers_ > 0) {
    Submit();
  } else {
    ConvertHere();
  }
}

void RecordWorkers::ConvertHere() {
  std::unique_ptr<Batch> batch = std::move(open_);
  Convert(*batch, callerConversion_);
  batch->done = true;
  const std::lock_guard lock(mutex_);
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
    Convert(*batch, conversion);
    {
      const std::lock_guard lock(mutex_);
      batch->done = true;
    }
    done_.notify_all();
  }
}

void RecordWorkers::Convert(Batch& batch, Conversion& conversion) {
  EditorStorage storage;
  conversion.Counts = {};
  batch.out.reserve(batch.texts.size() + batch.texts.size() / 4);
  for (const Item& item : batch.items) {
    conversion.RecordText.assign(batch.texts, item.offset, item.size);
    try {
      if (item.sound) {
        conversion.BandText.assign(batch.bands, item.bandOffset, item.bandSize);
        const TagIndex::Entry* first = batch.entries.data() + item.entries;
        storage.index.Assign(first, first + item.entryCount, item.size);
        RecordEditor record(conversion.RecordText, storage, true);
        steps::ProcessComment(conversion, record, settings_);
        steps::ProcessNotes(conversion, record);
        steps::ProcessMode(conversion, record);
        WriteRecord(record.Text(), record.Index(), batch.out);
      } else {
        ++conversion.Counts.passedThrough;
        WriteRecord(conversion.RecordText, batch.out);
      }
    } catch (const Error& error) {
      batch.failed = true;
      batch.error = error.Message();
      break;
    }
    ++conversion.Counts.records;
  }
  batch.counts = conversion.Counts;
}

void RecordWorkers::Collect(const std::function<void(std::string_view)>& write,
                            RunCounts& counts, bool all) {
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
    {
      std::unique_lock lock(mutex_);
      if (inFlight_.empty()) return;
      if (!inFlight_.front()->done) {
        if (inFlight_.size() <= limit) return;
        done_.wait(lock, [this] { return inFlight_.front()->done; });
      }
      batch = std::move(inFlight_.front());
      inFlight_.pop_front();
    }
    if (!batch->out.empty()) write(batch->out);
    AddCounts(counts, batch->counts);
    if (batch->failed) throw Error(batch->error);
    batch->texts.clear();
    batch->bands.clear();
    batch->entries.clear();
    batch->items.clear();
    batch->out.clear();
    batch->done = false;
    spare_.push_back(std::move(batch));
  }
}

}  // namespace qsomend
