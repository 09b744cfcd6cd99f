// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/change_rows.h"

#include <algorithm>

namespace qsomend {

// Turns the changes a run reports into labelled, filterable CSV rows, and reads the records they
// belong to back from the source and output files. ChangeRows stores a record once and lets its
// rows point to it by index. The line and byte ranges kept there are the kind RecordTexts takes,
// and its two readers each keep a forward position between calls.
std::string_view ChangeText(Change change) {
  switch (change) {
    case Change::kFrequencyAdded:
      return "added FREQ";
    case Change::kQslViaAdded:
      return "added QSL_VIA";
    case Change::kOperatorFromComment:
      return "added OPERATOR (from comment)";
    case Change::kDefaultOperator:
      return "added OPERATOR (default)";
    case Change::kNameFromNotes:
      return "added NAME (from notes)";
    case Change::kQthFromNotes:
      return "added QTH (from notes)";
    case Change::kModeChanged:
      return "changed MODE";
    case Change::kCommentRewritten:
      return "rewrote COMMENT";
    case Change::kCommentRemoved:
      return "removed COMMENT (nothing left)";
    case Change::kCopiedUnconverted:
      return "copied the record unconverted";
    case Change::kLeftAsItStood:
      return "left a field as it stood";
  }
  return "?";
}

// Folds eleven changes into seven kinds; a new kind also needs kChangeKinds raised.
ChangeKind KindOf(Change change) {
  switch (change) {
    case Change::kFrequencyAdded:
      return ChangeKind::kFrequency;
    case Change::kQslViaAdded:
      return ChangeKind::kQslVia;
    case Change::kOperatorFromComment:
    case Change::kDefaultOperator:
      return ChangeKind::kOperator;
    case Change::kNameFromNotes:
    case Change::kQthFromNotes:
      return ChangeKind::kNameAndQth;
    case Change::kModeChanged:
      return ChangeKind::kMode;
    case Change::kCommentRewritten:
    case Change::kCommentRemoved:
      return ChangeKind::kComment;
    case Change::kCopiedUnconverted:
    case Change::kLeftAsItStood:
      return ChangeKind::kLeftAsItStood;
  }
  return ChangeKind::kLeftAsItStood;
}

std::string CsvField(std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
  std::string field = "\"";
  for (const char c : value) {
    // A quote is written twice, so a"b,c becomes "a""b,c".
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

std::string CsvRow(std::string_view source, std::string_view line, std::string_view call,
                   std::string_view qsoDate, std::string_view timeOn, std::string_view change,
                   std::string_view value) {
  std::string row = CsvField(source);
  for (const std::string_view field : {line, call, qsoDate, timeOn, change, value}) {
    row += ',';
    row += CsvField(field);
  }
  return row;
}

void ChangeRows::RecordChanged(const ChangedRecord& record) {
  // The record goes in before its rows, because their index is taken from records_.size() - 1. The
  // texts are copied into strings the entry owns.
  records_.push_back({record.line, record.lastLine, record.outputStart, record.outputEnd,
                      std::string(record.call), std::string(record.qsoDate),
                      std::string(record.timeOn)});
  for (const RecordChange& change : record.changes) {
    rows_.push_back({records_.size() - 1, change.what, change.value});
  }
}

std::string ChangeRows::Csv(std::string_view source, const Row& row) const {
  // The row must come from this object, since its index is looked up unchecked in records_.
  const Record& record = RecordOf(row);
  return CsvRow(source, std::to_string(record.firstLine), record.call, record.qsoDate,
                record.timeOn, ChangeText(row.what), row.value);
}

RecordTexts::RecordTexts(FileSystem& files, std::string sourcePath, std::string outputPath)
    : files_(files), sourcePath_(std::move(sourcePath)), outputPath_(std::move(outputPath)) {}

RecordTexts::~RecordTexts() = default;

std::string RecordTexts::SourceLines(std::int64_t first, std::int64_t last) {
  // Asking for the same lines twice also restarts, as nextLine_ is already past them. The reader
  // is dropped before the file it refers to is replaced; if opening then throws, lines_ stays null
  // and the next call starts over.
  if (lines_ == nullptr || first < nextLine_) {
    lines_.reset();
    source_ = files_.OpenRead(sourcePath_);
    lines_ = std::make_unique<LineReader>(*source_);
    nextLine_ = 1;
  }
  // Lines are counted as the run counts them: every piece that begins a line begins one.
  std::string text;
  std::string_view piece;
  bool atLineStart = true;
  while (nextLine_ <= last && lines_->ReadPiece(piece)) {
    // A long line may arrive in several pieces, so the separator goes in only where a line begins,
    // and not before the first one wanted.
    if (atLineStart && nextLine_ > first) text += '\n';
    if (nextLine_ >= first) text.append(piece);
    atLineStart = lines_->LineEnded();
    if (atLineStart) ++nextLine_;
  }
  // A line cut short by the end of the input counts as read.
  if (!atLineStart) ++nextLine_;
  return text;
}

std::string RecordTexts::OutputBytes(std::uint64_t start, std::uint64_t end) {
  if (output_ == nullptr || start < outputAt_) {
    output_ = files_.OpenRead(outputPath_);
    outputAt_ = 0;
  }
  // Never read past end, so that the next record, further on, goes on from here.
  std::string bytes;
  char buffer[1 << 16];
  while (outputAt_ < end) {
    // Stopping at start first means a read never straddles it, so each piece is dropped or kept
    // whole. From 0, with start 70000 and end 70100, full reads take 65536 and 4464 bytes to skip,
    // then 100 to keep.
    const std::uint64_t until = outputAt_ < start ? start : end;
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, until - outputAt_));
    const std::size_t got = output_->Read(buffer, want);
    // The end of the file: what was gathered so far is returned, possibly nothing.
    if (got == 0) break;
    if (outputAt_ >= start) bytes.append(buffer, got);
    outputAt_ += got;
  }
  return bytes;
}

}  // namespace qsomend
