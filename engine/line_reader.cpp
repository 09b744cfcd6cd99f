// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/line_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qsomend {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1a';
constexpr char kBreaks[3] = {kLf, kCr, kCtrlZ};

bool IsTrailing(char c) {
  return c == kCr || c == kLf || c == ' ' || c == '\t' || c == '\0' || c == kCtrlZ;
}

}  // namespace

LineReader::LineReader(InputFile& file, std::size_t chunkSize)
    : file_(file), chunkSize_(chunkSize < 16 ? 16 : chunkSize) {}

void LineReader::Bytes::Resize(std::size_t size) {
  void* bytes = std::realloc(bytes_.get(), size);
  if (bytes == nullptr) throw std::bad_alloc();
  (void)bytes_.release();
  bytes_.reset(static_cast<char*>(bytes));
  size_ = size;
}

bool LineReader::Fill() {
  if (eof_) return false;
  // What is kept moves to the front; the buffer grows only when all of it is kept, and then by
  // half again at least, so that a long look ahead is not copied at every read.
  if (begin_ > 0) MoveKeptToFront();
  // The places found before are forgotten: the bytes moved and more are coming.
  known_[0] = known_[1] = known_[2] = false;
  if (buffer_.size() - end_ < chunkSize_) {
    buffer_.Resize(std::max(end_ + chunkSize_, buffer_.size() + buffer_.size() / 2));
  }
  const std::size_t got = file_.Read(buffer_.data() + end_, chunkSize_);
  if (got == 0) {
    eof_ = true;
    return false;
  }
  end_ += got;
  return true;
}

void LineReader::MoveKeptToFront() {
  std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
  end_ -= begin_;
  ordinaryEnd_ = ordinaryEnd_ > begin_ ? ordinaryEnd_ - begin_ : 0;
  begin_ = 0;
  known_[0] = known_[1] = known_[2] = false;
}

void LineReader::ReleaseTaken() {
  if (buffer_.size() <= 16 * chunkSize_ || begin_ < buffer_.size() / 4) return;
  MoveKeptToFront();
  buffer_.Resize(end_ + chunkSize_);
}

bool LineReader::EndsInput(std::size_t offset) {
  if (begin_ + offset < ordinaryEnd_) return false;
  for (std::size_t i = begin_ + offset + 1;; ++i) {
    // The bytes looked at stay in the buffer: they are read as ordinary text when more follows.
    if (i == end_) {
      const std::size_t kept = i - begin_;
      if (!Fill()) return true;
      i = begin_ + kept;
    }
    if (!IsTrailing(buffer_[i])) {
      // Every Ctrl-Z up to here is an ordinary byte: none is looked at twice.
      ordinaryEnd_ = i;
      return false;
    }
  }
}

std::size_t LineReader::Next(std::size_t kind, std::size_t start) {
  // A place found stays good until the search passes it: a file with one kind of line end is
  // not searched to the end of the buffer for the other kind at every line.
  if (!known_[kind] || next_[kind] < start) {
    const void* hit = std::memchr(buffer_.data() + start, kBreaks[kind], end_ - start);
    next_[kind] = hit == nullptr
                      ? end_
                      : static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.data());
    known_[kind] = true;
  }
  return next_[kind];
}

std::size_t LineReader::FindBreak(std::size_t from) {
  const std::size_t start = begin_ + from;
  std::size_t stop = end_;
  for (std::size_t k = 0; k < 3; ++k) stop = std::min(stop, Next(k, start));
  return stop - begin_;
}

bool LineReader::AtEnd() {
  if (stopped_) return true;
  if (begin_ == end_ && !Fill()) return true;
  if (buffer_[begin_] == kCtrlZ && EndsInput(0)) stopped_ = true;
  return stopped_;
}

bool LineReader::ReadPiece(std::string_view& piece) {
  lineEnded_ = false;
  lineEnd_ = {};
  if (AtEnd()) return false;
  std::size_t length = 0;  // of the piece, from begin_
  for (;;) {
    length = FindBreak(length);
    if (begin_ + length == end_) {
      // The line goes on past what is read: hand over what there is.
      piece = std::string_view(buffer_.data() + begin_, length);
      begin_ += length;
      return true;
    }
    if (buffer_[begin_ + length] != kCtrlZ) break;
    if (EndsInput(length)) {
      piece = std::string_view(buffer_.data() + begin_, length);
      begin_ += length;
      stopped_ = true;
      lineEnded_ = true;
      return true;
    }
    ++length;
  }
  // Whether an LF follows a CR may be in the next read.
  if (buffer_[begin_ + length] == kCr && begin_ + length + 1 == end_) (void)Fill();
  piece = std::string_view(buffer_.data() + begin_, length);
  const std::size_t at = begin_ + length;
  if (buffer_[at] == kCr && at + 1 < end_ && buffer_[at + 1] == kLf) {
    lineEnd_ = "\r\n";
    begin_ = at + 2;
  } else {
    lineEnd_ = buffer_[at] == kCr ? "\r" : "\n";
    begin_ = at + 1;
  }
  lineEnded_ = true;
  return true;
}

std::string_view LineReader::Buffered() {
  const std::size_t start = std::max(begin_, ordinaryEnd_);
  const std::size_t limit = start < end_ ? Next(2, start) : end_;
  // No Ctrl-Z up to the end, so none to decide there: the next search starts at what is new,
  // also while a look ahead keeps all it has read.
  if (limit == end_) ordinaryEnd_ = end_;
  return {buffer_.data() + begin_, limit - begin_};
}

bool LineReader::ReadMore() {
  if (stopped_) return false;
  const std::size_t buffered = Buffered().size();
  if (begin_ + buffered == end_) return Fill();
  // A Ctrl-Z ends what is buffered: the input's end, or an ordinary byte.
  if (EndsInput(buffered)) {
    stopped_ = true;
    return false;
  }
  return true;
}

std::string LineReader::ReadLine() {
  std::string line;
  std::string_view piece;
  while (ReadPiece(piece)) {
    line.append(piece);
    if (lineEnded_) break;
  }
  return line;
}

}  // namespace qsomend
