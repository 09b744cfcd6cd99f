// SPDX-License-Identifier: GPL-3.0-or-later
// The record writer: every record is written as exactly four lines, broken in front of a
// field's "<" near a quarter of its length, then near a third and a half of what remains;
// lines 2 to 4 are indented by three spaces.
//
// Only text outside declared values is laid out: a run of spaces in front of a "<" collapses
// to one space and a line can start only at a "<", both outside values, so every value is
// written byte for byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_system.h"
#include "engine/record.h"

namespace qsomend {

// A record's text as the writer lays it out: each run of spaces in front of a "<" outside values
// made one, and where each "<" then stands. Kept from record to record for its memory.
class CollapsedText {
 public:
  void Clear();
  // The next run of the record's text (Record::ForEachRun).
  void Run(std::string_view bytes, std::size_t start, std::span<const Field> fields);
  [[nodiscard]] std::string_view Text() const { return {text_.get(), size_}; }
  [[nodiscard]] std::span<const std::size_t> Lts() const { return {lts_.get(), lts_size_}; }

 private:
  // Room for size bytes and lts places, what is there kept.
  void Reserve(std::size_t size, std::size_t lts);

  std::unique_ptr<char[]> text_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::unique_ptr<std::size_t[]> lts_;
  std::size_t lts_size_ = 0;
  std::size_t ltsCapacity_ = 0;
  std::size_t floor_ = 0;  // where the last "<" or its value ends: no space in front of it goes
};

// The output's bytes on their way to the file, handed over a megabyte at a time, so that
// neither a large log nor a large record is ever held whole.
class OutputBuffer {
 public:
  // Without a file the bytes stay here (for tests and callers that want them); held, they stay
  // until Release.
  explicit OutputBuffer(OutputFile* file = nullptr, bool held = false);
  void Release() { held_ = false; }
  void Append(std::string_view bytes) {
    if (bytes.empty()) return;
    if (bytes.size() <= capacity_ - size_) {
      std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
      size_ += bytes.size();
    } else {
      Spill(bytes);
    }
  }
  // bytes followed by CR LF.
  void AppendLine(std::string_view bytes);
  // Room for count more bytes, which the caller writes at once.
  [[nodiscard]] char* Extend(std::size_t count) {
    if (count > capacity_ - size_) MakeRoom(count);
    char* at = data_.get() + size_;
    size_ += count;
    return at;
  }
  // Hands what is gathered to the file.
  void Flush();
  [[nodiscard]] std::string_view Bytes() const { return {data_.get(), size_}; }
  // Bytes appended so far, handed over or not: where the next byte will stand in the output.
  [[nodiscard]] std::uint64_t Written() const { return handedOver_ + size_; }
  // Where the writer lays a record out before its lines are appended.
  [[nodiscard]] CollapsedText& Collapsed() { return collapsed_; }

 private:
  // Makes room for bytes, or hands them over directly when they are many.
  void Spill(std::string_view bytes);
  // Makes room for count bytes in the buffer.
  void MakeRoom(std::size_t count);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  OutputFile* file_;
  bool held_;
  std::uint64_t handedOver_ = 0;
  CollapsedText collapsed_;
};

// Appends the record's four lines, each ending in CR LF, and empties it.
void WriteRecord(Record& recordText, OutputBuffer& out);

}  // namespace qsomend
