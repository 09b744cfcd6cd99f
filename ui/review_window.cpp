// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/review_window.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace qsomend {
namespace {

// Shows a run's changes in a table, with filters above it and the selected record's two texts
// below, and leaves the rules to ReviewBehaviour. Events on the controls go to the behaviour,
// which acts on the window through the ReviewFace methods. The table model stores no rows: counts
// and cells are read from the behaviour whenever the view asks, and Reset() makes the view ask
// again. Row numbers passed between the two are positions among the rows shown. The controls are
// built and connected first, and only then is the behaviour started.
template <typename T>
T* Make(const char* name, QWidget* parent) {
  auto* control = new T(parent);
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

}  // namespace

ChangeTableModel::ChangeTableModel(ReviewBehaviour& review, QObject* parent)
    : QAbstractTableModel(parent), review_(review) {}

// The table is flat: a valid parent is a cell, and a cell has no rows below it. Qt counts rows in
// int, so the shown count has to fit one.
int ChangeTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(review_.ShownCount());
}

int ChangeTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ReviewBehaviour::kColumns;
}

// Answers two roles, alignment and text. An empty QVariant for the others lets the view use its
// defaults.
QVariant ChangeTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto column = static_cast<ReviewBehaviour::Column>(index.column());
  if (role == Qt::TextAlignmentRole) {
    return column == ReviewBehaviour::kLine ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                            : QVariant();
  }
  if (role != Qt::DisplayRole) return {};
  return ToQString(review_.Cell(static_cast<std::size_t>(index.row()), column));
}

QVariant ChangeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // Checked before the cast, so that ColumnTitle gets only columns in range.
  if (section < 0 || section >= ReviewBehaviour::kColumns) return {};
  return QString::fromLatin1(
      ReviewBehaviour::ColumnTitle(static_cast<ReviewBehaviour::Column>(section)));
}

void ChangeTableModel::sort(int column, Qt::SortOrder order) {
  // No column: the report's order, as the review opens.
  if (column < 0 || column >= ReviewBehaviour::kColumns) return;
  review_.Sort(static_cast<ReviewBehaviour::Column>(column), order == Qt::DescendingOrder);
}

// A reset makes the view drop its selection and current row and read the counts and cells anew.
// Qt's selection model clears itself without signals here, so no currentRowChanged reaches the
// behaviour.
void ChangeTableModel::Reset() {
  beginResetModel();
  endResetModel();
}

// Qt::Window makes this a window of its own even with a parent. The behaviour is constructed
// before the control pointers are set, so it must not call the face until Start().
ReviewWindow::ReviewWindow(Dialogs& dialogs, FileSystem& files, ReviewRun run, QWidget* parent)
    : QWidget(parent, Qt::Window), behaviour_(*this, dialogs, files, std::move(run)) {
  setObjectName(QStringLiteral("reviewWindow"));
  setWindowTitle(ToQString(behaviour_.Title()));
  table_ = new ChangeTableModel(behaviour_, this);

  kindFilter_ = Make<QComboBox>("kindFilter", this);
  // The items keep the order of KindChoices(), because ApplyFilter passes on the item's index, not
  // its text.
  for (const std::string& choice : ReviewBehaviour::KindChoices()) {
    kindFilter_->addItem(ToQString(choice));
  }
  textFilter_ = Make<QLineEdit>("textFilter", this);
  textFilter_->setPlaceholderText(QStringLiteral("Filter by text"));
  textFilter_->setClearButtonEnabled(true);
  countLabel_ = Make<QLabel>("countLabel", this);
  copyButton_ = Make<QPushButton>("copyButton", this);
  copyButton_->setText(QStringLiteral("Copy"));
  saveButton_ = Make<QPushButton>("saveButton", this);
  saveButton_->setText(QStringLiteral("Save as CSV..."));

  changeTable_ = Make<QTableView>("changeTable", this);
  changeTable_->setModel(table_);
  // SelectedRows() relies on whole rows being selected: it reads only the top and bottom of each
  // range.
  changeTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
  changeTable_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  changeTable_->setWordWrap(false);
  changeTable_->verticalHeader()->hide();
  // Fixed row heights: the view never measures a million rows.
  const int rowHeight = fontMetrics().height() + 6;
  changeTable_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  changeTable_->verticalHeader()->setDefaultSectionSize(rowHeight);
  QHeaderView* header = changeTable_->horizontalHeader();
  header->setStretchLastSection(true);
  const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
  const int widths[] = {8, 10, 10, 8, 28};  // characters
  for (int column = 0; column < static_cast<int>(std::size(widths)); ++column) {
    // Two characters of room are added to each width: with digits 8 pixels wide, the first column
    // gets (8 + 2) * 8 = 80 pixels.
    changeTable_->setColumnWidth(column, (widths[column] + 2) * digit);
  }
  // Opens in the report's order: no sort column until a header is clicked.
  header->setSortIndicator(-1, Qt::AscendingOrder);
  // Enabling sorting sorts at once by the header's indicator. It is -1 by now, which sort()
  // ignores; set later, the call would reach the behaviour before Start().
  changeTable_->setSortingEnabled(true);

  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  sourceCaption_ = Make<QLabel>("sourceCaption", this);
  sourceText_ = Make<QPlainTextEdit>("sourceText", this);
  writtenCaption_ = Make<QLabel>("writtenCaption", this);
  writtenText_ = Make<QPlainTextEdit>("writtenText", this);
  for (QPlainTextEdit* text : {sourceText_, writtenText_}) {
    text->setReadOnly(true);
    text->setFont(fixed);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
  }

  auto* tools = new QHBoxLayout;
  tools->addWidget(kindFilter_);
  tools->addWidget(textFilter_, 1);
  tools->addWidget(countLabel_);
  tools->addStretch();
  tools->addWidget(copyButton_);
  tools->addWidget(saveButton_);

  // Made without a parent: adding a widget to a splitter or layout gives it one, so the window
  // comes to own them all.
  auto* sides = new QSplitter(Qt::Horizontal);
  for (const auto& [caption, text] :
       {std::pair{sourceCaption_, sourceText_}, std::pair{writtenCaption_, writtenText_}}) {
    auto* side = new QWidget;
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(caption);
    column->addWidget(text);
    sides->addWidget(side);
  }
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(changeTable_);
  split->addWidget(sides);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(split, 1);

  ReviewBehaviour* const behaviour = &behaviour_;
  // Connected after the box is filled: its first item moves the index from -1 to 0, which would
  // run ApplyFilter before textFilter_ exists.
  connect(kindFilter_, &QComboBox::currentIndexChanged, this, &ReviewWindow::ApplyFilter);
  connect(textFilter_, &QLineEdit::textChanged, this, &ReviewWindow::ApplyFilter);
  connect(copyButton_, &QPushButton::clicked, this, [behaviour] { behaviour->Copy(); });
  connect(saveButton_, &QPushButton::clicked, this, [behaviour] { behaviour->SaveAsCsv(); });
  auto* copy = new QShortcut(QKeySequence::Copy, changeTable_);
  // Works only while the table itself has the focus, so the copy key keeps its usual meaning in
  // the filter and the text panes.
  copy->setContext(Qt::WidgetShortcut);
  connect(copy, &QShortcut::activated, this, [behaviour] { behaviour->Copy(); });
  // Closed from the keyboard as a dialog is, by Escape, or by the desktop's keys for closing a
  // window (Ctrl+W): it opens from one, and a keyboard user would otherwise need the mouse.
  for (auto* close : {new QShortcut(QKeySequence(Qt::Key_Escape), this),
                      new QShortcut(QKeySequence::Close, this)}) {
    connect(close, &QShortcut::activated, this, &QWidget::close);
  }
  // setModel() gives the view a new selection model, so this connection has to come after it. With
  // several rows selected, the panes follow the current one.
  connect(changeTable_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [behaviour](const QModelIndex& current) {
            behaviour->ShowRecordOf(current.isValid()
                                        ? std::optional(static_cast<std::size_t>(current.row()))
                                        : std::nullopt);
          });

  behaviour_.Start();
  // With digits 8 and rows 23 pixels high, the window opens at 776 by 828 pixels.
  resize(72 * digit + 200, 36 * rowHeight);
}

ReviewWindow::~ReviewWindow() = default;

void ReviewWindow::ApplyFilter() {
  const int kind = kindFilter_->currentIndex();
  // A box without a current item reports -1, which would turn into a huge number as std::size_t;
  // it counts as choice 0.
  behaviour_.Filter(kind < 0 ? 0 : static_cast<std::size_t>(kind), ToUtf8(textFilter_->text()));
}

void ReviewWindow::ShowRows() {
  table_->Reset();
}

void ReviewWindow::ShowCount(const std::string& text) {
  countLabel_->setText(ToQString(text));
}

void ReviewWindow::ShowRecord(const RecordPanes& panes) {
  sourceCaption_->setText(ToQString(panes.sourceCaption));
  sourceText_->setPlainText(ToQString(panes.sourceText));
  writtenCaption_->setText(ToQString(panes.writtenCaption));
  writtenText_->setPlainText(ToQString(panes.writtenText));
}

std::vector<RowRange> ReviewWindow::SelectedRows() const {
  // Ranges, not the rows one by one: Ctrl+A on millions of rows is one range.
  std::vector<RowRange> ranges;
  for (const QItemSelectionRange& range : changeTable_->selectionModel()->selection()) {
    // Both ends are included: rows 3 to 5 give {3, 5}, a single row 7 gives {7, 7}. The ranges are
    // not sorted here, and no selection gives an empty list.
    ranges.push_back(
        {static_cast<std::size_t>(range.top()), static_cast<std::size_t>(range.bottom())});
  }
  return ranges;
}

void ReviewWindow::CopyToClipboard(const std::string& text) {
  QApplication::clipboard()->setText(ToQString(text));
}

// Qt stacks override cursors for the whole application, so each call with true needs exactly one
// with false, or the wait cursor stays.
void ReviewWindow::ShowBusy(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace qsomend
