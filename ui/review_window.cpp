// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/review_window.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <new>

#include "engine/error.h"
#include "engine/escape.h"
#include "engine/record_writer.h"
#include "engine/text.h"
#include "ui/texts.h"

namespace qsomend {
namespace {

const char* const kKindNames[kChangeKinds] = {
    "Frequency", "QSL via", "Operator", "Name and QTH", "Mode", "Comment", "Left as it stood",
};

template <typename T>
T* Make(const char* name, QWidget* parent) {
  auto* control = new T(parent);
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

bool Holds(std::string_view field, const std::string& lowerText) {
  return SearchNoCase(lowerText, field) != 0;
}

// Output bytes as a text box shows them: its CR LF line ends as line breaks, the last one gone.
QString AsShown(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return ToQString(text);
}

}  // namespace

ChangeTableModel::ChangeTableModel(std::shared_ptr<const ChangeRows> rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(std::move(rows)) {}

int ChangeTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_->Rows().size());
}

int ChangeTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant ChangeTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const ChangeRows::Row& row = rows_->Rows()[static_cast<std::size_t>(index.row())];
  const ChangeRows::Record& record = rows_->RecordOf(row);
  if (role == Qt::TextAlignmentRole) {
    return index.column() == kLine ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
  }
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case kLine:
      return QVariant::fromValue<qlonglong>(record.firstLine);
    case kCall:
      return ToQString(record.call);
    case kQsoDate:
      return ToQString(record.qsoDate);
    case kTimeOn:
      return ToQString(record.timeOn);
    case kChange:
      return ToQString(ChangeText(row.what));
    case kValue:
      // One line in the table; the before and after view shows the rest.
      return ToQString(EscapeControlBytes(row.value));
    default:
      return {};
  }
}

QVariant ChangeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kHeaders[kColumns] = {"Line",    "CALL",   "QSO_DATE",
                                                 "TIME_ON", "Change", "Value"};
  return section >= 0 && section < kColumns ? QString::fromLatin1(kHeaders[section]) : QVariant();
}

ChangeFilterModel::ChangeFilterModel(ChangeTableModel& table, QObject* parent)
    : QSortFilterProxyModel(parent), rows_(table.Rows()) {
  setSourceModel(&table);
}

void ChangeFilterModel::SetFilter(std::optional<ChangeKind> kind, const std::string& text) {
  kind_ = kind;
  text_ = LowerCase(text);
  // Built afresh: Qt's filter update takes the rows out range by range, which on a sorted
  // million rows, scattered as a filter leaves them, takes minutes.
  invalidate();
}

bool ChangeFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  const ChangeRows::Row& row = rows_.Rows()[static_cast<std::size_t>(sourceRow)];
  if (kind_ && KindOf(row.what) != *kind_) return false;
  if (text_.empty()) return true;
  const ChangeRows::Record& record = rows_.RecordOf(row);
  return Holds(std::to_string(record.firstLine), text_) || Holds(record.call, text_) ||
         Holds(record.qsoDate, text_) || Holds(record.timeOn, text_) ||
         Holds(ChangeText(row.what), text_) || Holds(row.value, text_);
}

bool ChangeFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const ChangeRows::Row& a = rows_.Rows()[static_cast<std::size_t>(left.row())];
  const ChangeRows::Row& b = rows_.Rows()[static_cast<std::size_t>(right.row())];
  const ChangeRows::Record& ra = rows_.RecordOf(a);
  const ChangeRows::Record& rb = rows_.RecordOf(b);
  int order = 0;  // <0, 0, >0
  switch (left.column()) {
    case ChangeTableModel::kLine:
      order = ra.firstLine < rb.firstLine ? -1 : (ra.firstLine > rb.firstLine ? 1 : 0);
      break;
    case ChangeTableModel::kCall:
      order = ra.call.compare(rb.call);
      break;
    case ChangeTableModel::kQsoDate:
      order = ra.qsoDate.compare(rb.qsoDate);
      break;
    case ChangeTableModel::kTimeOn:
      order = ra.timeOn.compare(rb.timeOn);
      break;
    case ChangeTableModel::kChange:
      order = ChangeText(a.what).compare(ChangeText(b.what));
      break;
    default:
      order = a.value.compare(b.value);
      break;
  }
  if (order != 0) return order < 0;
  // Equal rows stay in the report's order whichever way the column sorts: Qt sorts a
  // descending column by this order turned round.
  return sortOrder() == Qt::AscendingOrder ? left.row() < right.row() : left.row() > right.row();
}

ReviewWindow::ReviewWindow(Dialogs& dialogs, FileSystem& files, Run run, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), files_(files), run_(std::move(run)) {
  setObjectName(QStringLiteral("reviewWindow"));
  setWindowTitle(QStringLiteral("Review changes - ") +
                 ToQString(EscapeControlBytes(run_.sourcePath)));
  texts_ = std::make_unique<RecordTexts>(files_, run_.sourcePath, run_.outputPath);

  table_ = new ChangeTableModel(run_.rows, this);
  filter_ = new ChangeFilterModel(*table_, this);

  kindFilter_ = Make<QComboBox>("kindFilter", this);
  kindFilter_->addItem(QStringLiteral("All changes"));
  for (const char* name : kKindNames) kindFilter_->addItem(QString::fromLatin1(name));
  textFilter_ = Make<QLineEdit>("textFilter", this);
  textFilter_->setPlaceholderText(QStringLiteral("Filter by text"));
  textFilter_->setClearButtonEnabled(true);
  countLabel_ = Make<QLabel>("countLabel", this);
  copyButton_ = Make<QPushButton>("copyButton", this);
  copyButton_->setText(QStringLiteral("Copy"));
  saveButton_ = Make<QPushButton>("saveButton", this);
  saveButton_->setText(QStringLiteral("Save as CSV..."));

  changeTable_ = Make<QTableView>("changeTable", this);
  changeTable_->setModel(filter_);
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
    changeTable_->setColumnWidth(column, (widths[column] + 2) * digit);
  }
  // Opens in the report's order: no sort column until a header is clicked.
  header->setSortIndicator(-1, Qt::AscendingOrder);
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

  connect(kindFilter_, &QComboBox::currentIndexChanged, this, &ReviewWindow::ApplyFilter);
  connect(textFilter_, &QLineEdit::textChanged, this, &ReviewWindow::ApplyFilter);
  connect(copyButton_, &QPushButton::clicked, this, &ReviewWindow::CopySelectedRows);
  connect(saveButton_, &QPushButton::clicked, this, &ReviewWindow::SaveAsCsv);
  auto* copy = new QShortcut(QKeySequence::Copy, changeTable_);
  copy->setContext(Qt::WidgetShortcut);
  connect(copy, &QShortcut::activated, this, &ReviewWindow::CopySelectedRows);
  // Closed from the keyboard as a dialog is, by Escape, or by the desktop's keys for closing a
  // window (Ctrl+W): it opens from one, and a keyboard user would otherwise need the mouse.
  for (auto* close : {new QShortcut(QKeySequence(Qt::Key_Escape), this),
                      new QShortcut(QKeySequence::Close, this)}) {
    connect(close, &QShortcut::activated, this, &QWidget::close);
  }
  connect(changeTable_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &ReviewWindow::ShowRecord);

  ShowCount();
  ShowRecord({});
  resize(72 * digit + 200, 36 * rowHeight);
}

ReviewWindow::~ReviewWindow() = default;

void ReviewWindow::ApplyFilter() {
  const int kind = kindFilter_->currentIndex();
  filter_->SetFilter(kind <= 0 ? std::nullopt : std::optional(static_cast<ChangeKind>(kind - 1)),
                     ToBytes(textFilter_->text()));
  ShowCount();
}

void ReviewWindow::ShowCount() {
  countLabel_->setText(
      QStringLiteral("%1 of %2 changes shown").arg(filter_->rowCount()).arg(table_->rowCount()));
}

void ReviewWindow::ShowRecord(const QModelIndex& current) {
  if (!current.isValid()) {
    sourceCaption_->setText(QStringLiteral("Source"));
    writtenCaption_->setText(QStringLiteral("Written"));
    sourceText_->clear();
    writtenText_->clear();
    return;
  }
  const ChangeRows& rows = table_->Rows();
  const ChangeRows::Row& row =
      rows.Rows()[static_cast<std::size_t>(filter_->mapToSource(current).row())];
  const ChangeRows::Record& record = rows.RecordOf(row);
  sourceCaption_->setText(
      record.firstLine == record.lastLine
          ? QStringLiteral("Source, line %1").arg(record.firstLine)
          : QStringLiteral("Source, lines %1 to %2").arg(record.firstLine).arg(record.lastLine));
  writtenCaption_->setText(QStringLiteral("Written to ") +
                           ToQString(EscapeControlBytes(run_.outputPath)));
  // A file that went away since the run is named in the box rather than in a message.
  try {
    sourceText_->setPlainText(ToQString(texts_->SourceLines(record.firstLine, record.lastLine)));
  } catch (const Error& e) {
    sourceText_->setPlainText(ToQString(EscapeControlBytes(e.Message())));
  }
  try {
    writtenText_->setPlainText(AsShown(texts_->OutputBytes(record.outputStart, record.outputEnd)));
  } catch (const Error& e) {
    writtenText_->setPlainText(ToQString(EscapeControlBytes(e.Message())));
  }
}

std::string ReviewWindow::CsvOf(int shownRow) const {
  const ChangeRows& rows = table_->Rows();
  const int row = filter_->mapToSource(filter_->index(shownRow, 0)).row();
  return rows.Csv(SourceName(run_.sourcePath), rows.Rows()[static_cast<std::size_t>(row)]);
}

void ReviewWindow::CopySelectedRows() {
  QModelIndexList selected = changeTable_->selectionModel()->selectedRows();
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::string csv;
  for (const QModelIndex& index : selected) {
    csv += CsvOf(index.row());
    csv += "\r\n";
  }
  if (!csv.empty()) QApplication::clipboard()->setText(ToQString(csv));
}

void ReviewWindow::SaveAsCsv() {
  std::string proposed = run_.outputPath;
  if (proposed.ends_with(".adi")) proposed.resize(proposed.size() - 4);
  const auto picked = dialogs_.SaveFile(
      this, {QStringLiteral("Save as CSV"),
             {QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")},
             ToQString(proposed + "_changes.csv"),
             QStringLiteral("csv")});
  if (!picked) return;
  const std::string path = QFile::encodeName(*picked).toStdString();
  try {
    // Never in place of the log or its conversion.
    const FileIdentity target = files_.IdentifyOutput(path);
    for (const std::string& log : {run_.sourcePath, run_.outputPath}) {
      const std::string refusal = OutputRefusal(target, path, files_.IdentifySource(log), log);
      if (!refusal.empty()) throw Error(refusal);
    }
    const std::unique_ptr<OutputFile> file = files_.CreateOutput(path, {});
    OutputBuffer out(file.get());
    out.AppendLine(kChangeReportHeader);
    for (int row = 0; row < filter_->rowCount(); ++row) out.AppendLine(CsvOf(row));
    out.Flush();
    file->Commit();
  } catch (const Error& e) {
    ReportError(e.Message());
  } catch (const std::bad_alloc&) {
    ReportError("Out of memory");
  }
}

void ReviewWindow::ReportError(const std::string& text) {
  dialogs_.ShowMessage(this, {QString::fromLatin1(kApplicationTitle),
                              MessageIcon::Error,
                              ToQString(WithFullStop(EscapeControlBytes(text))),
                              {},
                              {}});
}

}  // namespace qsomend
