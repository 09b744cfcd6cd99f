// SPDX-License-Identifier: GPL-3.0-or-later
// The review of a run from the window: its change rows, as the change report has them, in a
// table that sorts and filters, with the selected record before and after beside it.
//
// The table is a model over the run's rows, never a widget per cell, so a million rows open at
// once; sorting and filtering read the rows' bytes, not texts made for the screen.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "engine/change_rows.h"
#include "engine/file_system.h"
#include "ui/dialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace qsomend {

class ChangeTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kLine, kCall, kQsoDate, kTimeOn, kChange, kValue, kColumns };

  explicit ChangeTableModel(std::shared_ptr<const ChangeRows> rows, QObject* parent = nullptr);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                    int role) const override;

  [[nodiscard]] const ChangeRows& Rows() const { return *rows_; }

 private:
  std::shared_ptr<const ChangeRows> rows_;
};

// Filters by kind and by text (any field holding it, without regard to case, a to z), and
// sorts on the rows' values: lines as numbers, the rest byte by byte; equal rows keep the
// report's order.
class ChangeFilterModel final : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit ChangeFilterModel(ChangeTableModel& table, QObject* parent = nullptr);

  // Any kind when kind is empty; any text when text is empty.
  void SetFilter(std::optional<ChangeKind> kind, const std::string& text);

 protected:
  [[nodiscard]] bool filterAcceptsRow(int sourceRow,
                                      const QModelIndex& sourceParent) const override;
  [[nodiscard]] bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  const ChangeRows& rows_;
  std::optional<ChangeKind> kind_;
  std::string text_;  // lower case
};

class ReviewWindow final : public QWidget {
  Q_OBJECT

 public:
  struct Run {
    std::shared_ptr<const ChangeRows> rows;
    std::string sourcePath;
    std::string outputPath;
  };

  ReviewWindow(Dialogs& dialogs, FileSystem& files, Run run, QWidget* parent = nullptr);
  ~ReviewWindow() override;

  // The selected rows, in the order shown, as CSV rows ending in CR LF, onto the clipboard.
  void CopySelectedRows();
  // The rows shown, in the order shown, under the report's header line, into a file the user
  // picks.
  void SaveAsCsv();

 private:
  void ApplyFilter();
  void ShowCount();
  void ShowRecord(const QModelIndex& current);
  [[nodiscard]] std::string CsvOf(int shownRow) const;
  void ReportError(const std::string& text);

  Dialogs& dialogs_;
  FileSystem& files_;
  Run run_;
  std::unique_ptr<RecordTexts> texts_;

  ChangeTableModel* table_ = nullptr;
  ChangeFilterModel* filter_ = nullptr;
  QComboBox* kindFilter_ = nullptr;
  QLineEdit* textFilter_ = nullptr;
  QLabel* countLabel_ = nullptr;
  QPushButton* copyButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QTableView* changeTable_ = nullptr;
  QLabel* sourceCaption_ = nullptr;
  QPlainTextEdit* sourceText_ = nullptr;
  QLabel* writtenCaption_ = nullptr;
  QPlainTextEdit* writtenText_ = nullptr;
};

}  // namespace qsomend
