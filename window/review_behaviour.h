// SPDX-License-Identifier: GPL-3.0-or-later
// What the review of a run does, once for every face: its change rows, as the change report has
// them, filtered by kind and text and sorted by any column, with the current row's record before
// and after beside them; Copy and Save as CSV.
//
// The face's table reads the rows shown through ShownCount() and Cell(), never a copy of them, so
// a million rows open at once; filtering and sorting read the rows' bytes, not texts made for
// the screen. A cell shows at most kCellBytes of its value, a pane the record's first
// kPaneBytes, so a huge value or record never stalls the face.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/change_rows.h"
#include "engine/file_system.h"
#include "window/dialogs.h"
#include "window/face.h"

namespace qsomend {

class ReviewBehaviour {
 public:
  enum Column { kLine, kCall, kQsoDate, kTimeOn, kChange, kValue, kColumns };

  static constexpr std::size_t kCellBytes = 256;
  static constexpr std::size_t kPaneBytes = std::size_t{1} << 20;
  // Copy takes at most this many rows; more are offered Save as CSV instead.
  static constexpr std::size_t kLargestCopy = 100'000;

  ReviewBehaviour(ReviewFace& face, Dialogs& dialogs, FileSystem& files, ReviewRun run);
  ~ReviewBehaviour();
  ReviewBehaviour(const ReviewBehaviour&) = delete;
  ReviewBehaviour& operator=(const ReviewBehaviour&) = delete;

  // The face's window caption.
  [[nodiscard]] std::string Title() const;
  [[nodiscard]] static const char* ColumnTitle(Column column);
  // The kind filter's choices: "All changes", then one per ChangeKind.
  [[nodiscard]] static std::vector<std::string> KindChoices();

  // The face is built: the count, and the panes with no row current.
  void Start();

  [[nodiscard]] std::size_t ShownCount() const { return shown_.size(); }
  // A cell of a shown row (below ShownCount()), as the table shows it: control bytes escaped,
  // a value over kCellBytes cut with a mark ("...\u2026 (300 bytes)").
  [[nodiscard]] std::string Cell(std::size_t shownRow, Column column) const;

  // Keeps the rows of the kind choice (0: any kind) holding text in any field without regard to
  // case (a to z); an empty text keeps every row. The sort's order stays.
  void Filter(std::size_t kindChoice, std::string_view text);
  // Sorts on the rows' values: lines as numbers, the rest byte by byte; equal rows keep the
  // report's order either way.
  void Sort(Column column, bool descending);
  [[nodiscard]] std::optional<Column> SortColumn() const { return sortColumn_; }
  [[nodiscard]] bool SortDescending() const { return descending_; }

  // The current row changed: its record before and after in the panes (none: empty panes).
  void ShowRecordOf(std::optional<std::size_t> shownRow);

  // The selected rows, in the order shown, as CSV rows ending in CR LF, onto the clipboard.
  void Copy();
  // The rows shown, in the order shown, under the report's header line, into a file the user
  // picks.
  void SaveAsCsv();

 private:
  [[nodiscard]] const ChangeRows::Row& RowAt(std::size_t shownRow) const;
  [[nodiscard]] bool Accepts(std::size_t row) const;
  // shown_ from sorted_, by the filter.
  void KeepFiltered();
  void ShowShownRows();
  [[nodiscard]] std::string WrittenText(std::uint64_t start, std::uint64_t end);
  void SaveCsv(const std::vector<RowRange>& ranges);
  void ReportError(const std::string& text);

  ReviewFace& face_;
  Dialogs& dialogs_;
  FileSystem& files_;
  ReviewRun run_;
  std::unique_ptr<RecordTexts> texts_;
  std::vector<std::size_t> sorted_;  // every row, in the sort's order (the report's at first)
  std::vector<std::size_t> shown_;   // the rows the filter keeps, in sorted_'s order
  // Record r's rows are firstRowOf_[r] to firstRowOf_[r + 1] - 1: rows come record by record.
  std::vector<std::size_t> firstRowOf_;
  std::optional<ChangeKind> kind_;
  std::string text_;  // lower case
  std::optional<Column> sortColumn_;
  bool descending_ = false;
};

}  // namespace qsomend
