// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/qt_text.h"

namespace qsomend {
namespace {

QWidget* Owner() {
  return QApplication::activeWindow();
}

// "Caption (patterns)", as Qt's file dialog reads a filter.
QStringList NameFilters(const std::vector<FileFilter>& filters) {
  QStringList names;
  for (const FileFilter& filter : filters) {
    const QString caption = ToQString(filter.caption);
    const QString patterns = ToQString(filter.patterns);
    names << (caption.endsWith(QStringLiteral("(") + patterns + QStringLiteral(")"))
                  ? caption
                  : caption + QStringLiteral(" (") + patterns + QStringLiteral(")"));
  }
  return names;
}

// The first file a dialog gives, as a path; nullopt after Cancel.
std::optional<std::string> PickedFile(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList picked = dialog.selectedFiles();
  if (picked.isEmpty()) return std::nullopt;
  return ToPath(picked.front());
}

QMessageBox::Icon ToQt(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Exclamation:
      return QMessageBox::Warning;
    case MessageIcon::Error:
      return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

// The details box Qt makes is a few words wide and about six lines high: an output path wraps
// in the middle of its name and the counts scroll. It is made as wide as its longest line, up
// to some 90 characters (a path of 60 and the counts fit whole; a longer line wraps) and
// within what the box may take of the screen, and as high as the text it then holds.
void FitDetails(QMessageBox& box, QTextEdit& details) {
  const QFontMetrics metrics(details.font());
  int longest = 0;
  for (const QString& line : details.toPlainText().split(QLatin1Char('\n'))) {
    longest = std::max(longest, metrics.horizontalAdvance(line));
  }
  const int frame = 2 * details.frameWidth();
  const int margins = static_cast<int>(2 * details.document()->documentMargin()) + frame;
  // Qt keeps a message box within this width; the icon and the box's margins take the rest.
  const QRect screen = box.screen()->availableGeometry();
  const int boxLimit =
      screen.width() <= 1024 ? screen.width() : std::min(screen.width() - 480, 1000);
  constexpr int kColumns = 90;
  const int width = std::min({longest + metrics.averageCharWidth(),
                              kColumns * metrics.averageCharWidth(), boxLimit - 120 - margins}) +
                    margins;
  details.setMinimumWidth(width);
  // Measured on a copy (the box's own text follows the box's width), as if a scroll bar stood
  // beside the text: one shown while the box is laid out would otherwise stay, for the line
  // it pushes down.
  const int scrollBar = details.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &details);
  const std::unique_ptr<QTextDocument> text(details.document()->clone());
  text->setTextWidth(width - frame - scrollBar);
  const int height = static_cast<int>(std::ceil(text->size().height())) + frame;
  details.setFixedHeight(std::min(height, screen.height() * 2 / 3));
}

}  // namespace

bool QtDialogs::ShowMessage(const Message& message) {
  QMessageBox box(ToQt(message.icon), ToQString(message.caption), ToQString(message.text),
                  QMessageBox::Ok, Owner());
  // Message texts are plain; a call sign with "<" must not turn into markup.
  box.setTextFormat(Qt::PlainText);
  QPushButton* action = nullptr;
  if (!message.action.empty()) {
    action = box.addButton(ToQString(message.action), QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
  }
  if (!message.details.empty()) {
    box.setDetailedText(ToQString(message.details));
    if (auto* details = box.findChild<QTextEdit*>()) FitDetails(box, *details);
  }
  box.exec();
  return action != nullptr && box.clickedButton() == action;
}

std::string QtDialogs::InputBox(const InputRequest& request) {
  QInputDialog dialog(Owner());
  dialog.setWindowTitle(ToQString(request.caption));
  dialog.setLabelText(ToQString(request.prompt));
  dialog.setTextValue(ToQString(request.initialText));
  dialog.setInputMode(QInputDialog::TextInput);
  // The line edit exists once the input mode is set.
  if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(request.maxLength);
  if (dialog.exec() != QDialog::Accepted) return request.initialText;
  return ToUtf8(dialog.textValue());
}

std::optional<std::string> QtDialogs::OpenFile(const OpenFileRequest& request) {
  QFileDialog dialog(Owner());
  // Qt's own dialog: its filters match names without regard to case, as "*.ADI" must, and it
  // accepts a name that does not exist.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  const QStringList filters = NameFilters(request.filters);
  dialog.setNameFilters(filters);
  if (request.filterIndex >= 0 && request.filterIndex < filters.size()) {
    dialog.selectNameFilter(filters.at(request.filterIndex));
  }
  if (!request.fileName.empty()) dialog.selectFile(FromPath(request.fileName));
  return PickedFile(dialog);
}

std::optional<std::string> QtDialogs::SaveFile(const SaveFileRequest& request) {
  QFileDialog dialog(Owner(), ToQString(request.caption));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(NameFilters(request.filters));
  dialog.setDefaultSuffix(ToQString(request.suffix));
  if (!request.fileName.empty()) dialog.selectFile(FromPath(request.fileName));
  return PickedFile(dialog);
}

}  // namespace qsomend
