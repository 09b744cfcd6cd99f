// SPDX-License-Identifier: GPL-3.0-or-later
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
      handedOver_ += bytes.size();
      return;
    }
  }
  if (bytes.size() > capacity_ - size_) {
    const std::size_t capacity = std::max({kFlushSize, 2 * capacity_, size_ + bytes.size()});
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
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
  handedOver_ += size_;
  size_ = 0;
}

void WriteRecord(Record& record, OutputBuffer& out) {
  record.Settle();
  const std::string_view text = record.Gathered();
  // The collapse: a run of two or more spaces outside values, in front of a "<", keeps its
  // last one; spaces that end a value are the value's. Worked out afresh in each pass rather
  // than kept, so that a record of millions of fields needs no memory for it.
  struct Collapse {
    std::size_t valueEnd = 0;
    std::size_t previous = 0;  // just after the "<" before
    // Where the spaces to drop in front of the "<" at at begin, and how many there are.
    std::size_t Drop(std::string_view text, std::size_t at, std::size_t end, std::size_t& from) {
      const std::size_t floor = valueEnd > previous ? valueEnd : previous;
      std::size_t spaces = at;
      while (spaces > floor && text[spaces - 1] == ' ') --spaces;
      previous = at + 1;
      valueEnd = end;
      from = spaces;
      return at - spaces >= 2 ? at - spaces - 1 : 0;
    }
  };

  std::size_t dropped = 0;
  {
    Collapse collapse;
    record.ForEachLt([&](std::size_t at, std::size_t end) {
      std::size_t from = 0;
      dropped += collapse.Drop(text, at, end, from);
      return true;
    });
  }
  const std::size_t length = text.size() - dropped;

  // Line 1 starts at the record's first field, without the space in front of it.
  bool skip = !text.empty() && text[0] == ' ';
  std::size_t emitted = 0;  // of the text
  const auto put = [&](std::size_t to) {
    std::string_view piece = text.substr(emitted, to - emitted);
    if (skip && !piece.empty()) {
      piece.remove_prefix(1);
      skip = false;
    }
    out.Append(piece);
    emitted = to;
  };
  // The cuts, counted in the collapsed text: the first n + 1 characters, then on to the next
  // "<" outside values; lines 2 to 4 start with three spaces. A line without such a "<" takes
  // all that remains.
  int line = 0;
  std::size_t start = 0;  // of the line being cut, in the collapsed text
  std::size_t n = length / 4;
  std::size_t passed = 0;  // spaces dropped so far
  Collapse collapse;
  record.ForEachLt([&](std::size_t at, std::size_t end) {
    std::size_t from = 0;
    if (const std::size_t count = collapse.Drop(text, at, end, from); count > 0) {
      put(from);
      emitted += count;
      passed += count;
    }
    if (line < 3 && at - passed >= start + n + 1) {
      put(at);
      skip = false;
      out.Append(kLineEnd);
      out.Append(kIndent);
      ++line;
      start = at - passed;
      n = line < 3 ? (length - start) / static_cast<std::size_t>(4 - line) : 0;
    }
    return true;
  });
  put(text.size());
  out.Append(kLineEnd);
  for (; line < 3; ++line) {
    out.Append(kIndent);
    out.Append(kLineEnd);
  }
  record.Clear();
}

}  // namespace qsomend
