// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/record_writer.h"

#include <algorithm>

namespace qsomend {
namespace {

constexpr std::size_t kFlushSize = std::size_t{1} << 20;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kLineBreak = "\r\n   ";  // and the next line's indent
constexpr std::string_view kEmptyLine = "   \r\n";

}  // namespace

OutputBuffer::OutputBuffer(OutputFile* file, bool held) : file_(file), held_(held) {}

void OutputBuffer::Spill(std::string_view bytes) {
  // A piece larger than the buffer goes straight through rather than through a copy.
  if (file_ != nullptr && !held_ && bytes.size() > kFlushSize) {
    Flush();
    file_->Write(bytes);
    handedOver_ += bytes.size();
    return;
  }
  MakeRoom(bytes.size());
  std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

void OutputBuffer::MakeRoom(std::size_t count) {
  if (file_ != nullptr && !held_) Flush();
  if (count > capacity_ - size_) {
    const std::size_t capacity = std::max({kFlushSize, 2 * capacity_, size_ + count});
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }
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

namespace {

// Where the run of spaces in front of the "<" at at begins, not in front of floor: spaces that
// end the value before are the value's. Of two or more spaces the collapse keeps the last.
std::size_t SpacesInFront(const char* text, std::size_t at, std::size_t floor) {
  while (at > floor && text[at - 1] == ' ') --at;
  return at;
}

// The collapse, worked out afresh in each pass rather than kept, so that a record of millions
// of fields needs no memory for it.
class Collapse {
 public:
  // How many spaces in front of the "<" at at go (at most floor_ on); from: where they begin.
  std::size_t Drop(std::string_view text, std::size_t at, std::size_t end, std::size_t& from) {
    const std::size_t spaces = SpacesInFront(text.data(), at, floor_);
    floor_ = end > at + 1 ? end : at + 1;
    from = spaces;
    return at - spaces >= 2 ? at - spaces - 1 : 0;
  }

 private:
  std::size_t floor_ = 0;  // where the "<" before, or its value, ends
};

// The four lines of a text whose collapsed length is length, put out as its "<" outside values
// are visited in order. The cuts, counted in the collapsed text: the first n + 1 characters,
// then on to the next "<"; lines 2 to 4 start with three spaces. A line without such a "<"
// takes all that remains. Line 1 starts at the record's first field, without the space in
// front of it.
class Layout {
 public:
  Layout(std::string_view text, std::size_t length, OutputBuffer& out)
      : text_(text), length_(length), cut_(length / 4 + 1), out_(out) {
    skip_ = !text.empty() && text[0] == ' ';
  }

  [[gnu::always_inline]] void Visit(std::size_t at, std::size_t end) {
    std::size_t from = 0;
    if (const std::size_t count = collapse_.Drop(text_, at, end, from); count > 0) {
      Drop(from, count);
    }
    if (at - passed_ >= cut_) Cut(at);
  }

  void Finish() {
    Put(text_.size());
    out_.Append(kLineEnd);
    for (; line_ < 3; ++line_) out_.Append(kEmptyLine);
  }

 private:
  [[gnu::noinline]] void Drop(std::size_t from, std::size_t count) {
    Put(from);
    emitted_ += count;
    passed_ += count;
  }

  [[gnu::noinline]] void Cut(std::size_t at) {
    Put(at);
    skip_ = false;
    out_.Append(kLineBreak);
    ++line_;
    const std::size_t start = at - passed_;
    cut_ = line_ < 3 ? start + (length_ - start) / static_cast<std::size_t>(4 - line_) + 1
                     : std::string_view::npos;
  }

  void Put(std::size_t to) {
    std::string_view piece = text_.substr(emitted_, to - emitted_);
    if (skip_ && !piece.empty()) {
      piece.remove_prefix(1);
      skip_ = false;
    }
    out_.Append(piece);
    emitted_ = to;
  }

  std::string_view text_;
  std::size_t length_;
  std::size_t cut_;  // the first "<" at this collapsed place or after ends the line
  OutputBuffer& out_;
  Collapse collapse_;
  bool skip_ = false;
  std::size_t emitted_ = 0;  // of the text
  std::size_t passed_ = 0;   // spaces dropped so far
  int line_ = 0;
};

}  // namespace

void CollapsedText::Clear() {
  size_ = 0;
  lts_size_ = 0;
  floor_ = 0;
}

void CollapsedText::Reserve(std::size_t size, std::size_t lts) {
  if (size > capacity_) {
    const std::size_t capacity = std::max(size, 2 * capacity_);
    auto text = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(text.get(), text_.get(), size_);
    text_ = std::move(text);
    capacity_ = capacity;
  }
  if (lts > ltsCapacity_) {
    const std::size_t capacity = std::max(lts, 2 * ltsCapacity_);
    auto places = std::make_unique_for_overwrite<std::size_t[]>(capacity);
    if (lts_size_ > 0) std::memcpy(places.get(), lts_.get(), lts_size_ * sizeof(std::size_t));
    lts_ = std::move(places);
    ltsCapacity_ = capacity;
  }
}

void CollapsedText::Run(std::string_view bytes, std::size_t start, std::span<const Field> fields) {
  Reserve(size_ + bytes.size(), lts_size_ + fields.size());
  char* text = text_.get();
  std::size_t* lts = lts_.get();
  // In locals: the stores of places could otherwise reach them.
  std::size_t size = size_;
  std::size_t count = lts_size_;
  std::size_t floor = floor_;
  if (!bytes.empty()) std::memcpy(text + size, bytes.data(), bytes.size());
  std::size_t offset = size;  // where the run's first byte stands, less what went since
  size += bytes.size();
  const std::size_t end = start + bytes.size();
  for (const Field& field : fields) {
    std::size_t at = offset + (field.at - start);
    const std::size_t spaces = SpacesInFront(text, at, floor);
    if (at - spaces >= 2) {
      const std::size_t drop = at - spaces - 1;
      std::memmove(text + spaces + 1, text + at, size - at);
      size -= drop;
      offset -= drop;
      at -= drop;
    }
    lts[count++] = at;
    // A value that runs past the text ends with it.
    floor = at + (std::min(field.end, end) - field.at);
  }
  size_ = size;
  lts_size_ = count;
  floor_ = floor;
}

namespace {

// The four lines of a collapsed text, cut in front of its "<": the first n + 1 characters, then
// on to the next "<", n being a quarter, then a third and a half of what remains; lines 2 to 4
// start with three spaces. A line without such a "<" takes all that remains. Line 1 starts at
// the record's first field, without the space in front of it.
void AppendLines(const CollapsedText& record, OutputBuffer& out) {
  const std::string_view text = record.Text();
  // Where the lines begin: line 1 after the record's leading space.
  std::size_t starts[4] = {!text.empty() && text[0] == ' ' ? std::size_t{1} : 0};
  int lines = 1;
  std::size_t cut = text.size() / 4 + 1;
  for (const std::size_t at : record.Lts()) {
    if (at < cut) continue;
    starts[lines++] = at;
    if (lines == 4) break;
    cut = at + (text.size() - at) / static_cast<std::size_t>(5 - lines) + 1;
  }
  // Each line after the first begins with three spaces, and each of the four ends in CR LF.
  char* to = out.Extend(text.size() - starts[0] + 3 * kLineBreak.size() + kLineEnd.size());
  for (int i = 0; i < lines; ++i) {
    const std::size_t end = i + 1 < lines ? starts[i + 1] : text.size();
    std::memcpy(to, text.data() + starts[i], end - starts[i]);
    to += end - starts[i];
    const std::string_view after = i + 1 < lines ? kLineBreak : kLineEnd;
    std::memcpy(to, after.data(), after.size());
    to += after.size();
  }
  for (int i = lines; i < 4; ++i) {
    std::memcpy(to, kEmptyLine.data(), kEmptyLine.size());
    to += kEmptyLine.size();
  }
}

}  // namespace

void WriteRecord(Record& record, OutputBuffer& out) {
  if (record.ListsAll()) {
    CollapsedText& collapsed = out.Collapsed();
    collapsed.Clear();
    record.ForEachRun([&](std::string_view bytes, std::size_t start,
                          std::span<const Field> fields) { collapsed.Run(bytes, start, fields); });
    AppendLines(collapsed, out);
    record.Clear();
    return;
  }
  // A large record lists only what a lookup can find: its text is read afresh, twice, rather
  // than copied.
  record.Settle();
  const std::string_view text = record.Gathered();
  std::size_t dropped = 0;
  Collapse collapse;
  record.ForEachLt([&](std::size_t at, std::size_t end) {
    std::size_t from = 0;
    dropped += collapse.Drop(text, at, end, from);
    return true;
  });
  Layout layout(text, text.size() - dropped, out);
  record.ForEachLt([&](std::size_t at, std::size_t end) {
    layout.Visit(at, end);
    return true;
  });
  layout.Finish();
  record.Clear();
}

}  // namespace qsomend
