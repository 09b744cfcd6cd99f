// SPDX-License-Identifier: GPL-3.0-or-later
// The review of a run on Qt: the face of ReviewBehaviour. A table over the behaviour's rows
// shown, the filters, Copy and Save as CSV, and the selected record before and after.
//
// The table is a model over the behaviour's rows, never a widget per cell, so a million rows
// open at once.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include "engine/file_system.h"
#include "window/dialogs.h"
#include "window/face.h"
#include "window/review_behaviour.h"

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
  explicit ChangeTableModel(ReviewBehaviour& review, QObject* parent = nullptr);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                    int role) const override;
  // A click on a header: the behaviour sorts, and the rows come back through Reset().
  void sort(int column, Qt::SortOrder order) override;

  // The rows shown changed.
  void Reset();

 private:
  ReviewBehaviour& review_;
};

class ReviewWindow final : public QWidget, public ReviewFace {
  Q_OBJECT

 public:
  ReviewWindow(Dialogs& dialogs, FileSystem& files, ReviewRun run, QWidget* parent = nullptr);
  ~ReviewWindow() override;

  [[nodiscard]] ReviewBehaviour& Behaviour() { return behaviour_; }

  // ReviewFace
  void ShowRows() override;
  void ShowCount(const std::string& text) override;
  void ShowRecord(const RecordPanes& panes) override;
  [[nodiscard]] std::vector<RowRange> SelectedRows() const override;
  void CopyToClipboard(const std::string& text) override;
  void ShowBusy(bool busy) override;

 private:
  void ApplyFilter();

  ReviewBehaviour behaviour_;
  ChangeTableModel* table_ = nullptr;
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
