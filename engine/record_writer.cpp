#include "engine/record_writer.h"

#include <algorithm>

namespace qsomend {
namespace {

constexpr std::size_t kFlushSize = std::size_t{1} << 20;
constexpr std::string_view kIndent = "   ";
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

OutputBuffer::OutputBuffer(OutputFile* file, bool held) : file_(file), held_(held) {}

void OutputBuffer::Spill(std::string_view bytes) {
  if (file_ != nullptr && !held_) {
    Flush();
    // A piece larger than the buffer goes straight through rather than through a copy.
    if (bytes.size() > kFlushSize) {
      file_->Write(bytes);
      return;
    }
  }
  if (bytes.size() > capacity_ - size_) {
    const std::size_t capacity = std::max({kFlushSize, 2 * capacity_, size_ + bytes.size()});
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }
  std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

void OutputBuffer::AppendLine(std::string_view bytes) {
  Append(bytes);
  Append(kLineEnd);
}

void OutputBuffer::Flush() {
  if (file_ == nullptr || held_ || size_ == 0) return;
  file_->Write(Bytes());
  size_ = 0;
}

void RecordWriter::WriteRecord(Record& record, OutputBuffer& out) {
  const std::string_view text = record.Text();

  // The collapse: a run of two or more spaces outside values, in front of a "<", keeps its
  // last one. Spaces that end a value are the value's.
  drops_.clear();
  std::size_t dropped = 0;
  std::size_t valueEnd = 0;
  std::size_t previous = 0;  // just after the "<" before
  record.ForEachLt([&](std::size_t at, std::size_t end) {
    const std::size_t floor = valueEnd > previous ? valueEnd : previous;
    std::size_t spaces = at;
    while (spaces > floor && text[spaces - 1] == ' ') --spaces;
    if (at - spaces >= 2) {
      drops_.push_back({at, spaces, at - spaces - 1});
      dropped += at - spaces - 1;
    }
    previous = at + 1;
    valueEnd = end;
    return true;
  });
  const std::size_t length = text.size() - dropped;

  // The cuts, counted in the collapsed text: the first n + 1 characters, then on to the next
  // "<" outside values. A line without such a "<" takes all that remains.
  std::size_t ends[3] = {text.size(), text.size(), text.size()};
  {
    int cut = 0;
    std::size_t start = 0;  // of the line being cut, in the collapsed text
    std::size_t n = length / 4;
    std::size_t passed = 0;  // spaces dropped in front of the "<" looked at
    auto drop = drops_.begin();
    record.ForEachLt([&](std::size_t at, std::size_t) {
      for (; drop != drops_.end() && drop->at <= at; ++drop) passed += drop->count;
      if (at - passed < start + n + 1) return true;
      ends[cut++] = at;
      start = at - passed;
      n = (length - start) / static_cast<std::size_t>(4 - cut);
      return cut < 3;
    });
  }

  // Line 1 starts at the record's first field, without the space in front of it.
  bool skip = !text.empty() && text[0] == ' ';
  const auto put = [&](std::string_view piece) {
    if (skip && !piece.empty()) {
      piece.remove_prefix(1);
      skip = false;
    }
    out.Append(piece);
  };
  auto drop = drops_.begin();
  std::size_t from = 0;
  for (int line = 0; line < 4; ++line) {
    const std::size_t end = line < 3 ? ends[line] : text.size();
    if (line > 0) out.Append(kIndent);
    std::size_t at = from;
    for (; drop != drops_.end() && drop->at <= end; ++drop) {
      put(text.substr(at, drop->from - at));
      at = drop->from + drop->count;
    }
    if (at < end) put(text.substr(at, end - at));
    skip = false;
    out.Append(kLineEnd);
    from = end;
  }
  record.Clear();
}

}  // namespace qsomend
