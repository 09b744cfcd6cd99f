// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt_dialogs.h"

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

namespace qsomend {
namespace {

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

bool QtDialogs::ShowMessage(QWidget* parent, const Message& message) {
  QMessageBox box(ToQt(message.icon), message.caption, message.text, QMessageBox::Ok, parent);
  // Message texts are plain; a call sign with "<" must not turn into markup.
  box.setTextFormat(Qt::PlainText);
  QPushButton* action = nullptr;
  if (!message.action.isEmpty()) {
    action = box.addButton(message.action, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
  }
  if (!message.details.isEmpty()) {
    box.setDetailedText(message.details);
    if (auto* details = box.findChild<QTextEdit*>()) FitDetails(box, *details);
  }
  box.exec();
  return action != nullptr && box.clickedButton() == action;
}

QString QtDialogs::InputBox(QWidget* parent, const InputRequest& request) {
  QInputDialog dialog(parent);
  dialog.setWindowTitle(request.caption);
  dialog.setLabelText(request.prompt);
  dialog.setTextValue(request.initialText);
  dialog.setInputMode(QInputDialog::TextInput);
  // The line edit exists once the input mode is set.
  if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(request.maxLength);
  if (dialog.exec() != QDialog::Accepted) return request.initialText;
  return dialog.textValue();
}

std::optional<QString> QtDialogs::OpenFile(QWidget* parent, const OpenFileRequest& request) {
  QFileDialog dialog(parent);
  // Qt's own dialog: its filters match names without regard to case, as "*.ADI" must, and it
  // accepts a name that does not exist.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(request.filters);
  if (request.filterIndex >= 0 && request.filterIndex < request.filters.size()) {
    dialog.selectNameFilter(request.filters.at(request.filterIndex));
  }
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList picked = dialog.selectedFiles();
  if (picked.isEmpty()) return std::nullopt;
  return picked.front();
}

std::optional<QString> QtDialogs::SaveFile(QWidget* parent, const SaveFileRequest& request) {
  QFileDialog dialog(parent, request.caption);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(request.filters);
  dialog.setDefaultSuffix(request.suffix);
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList picked = dialog.selectedFiles();
  if (picked.isEmpty()) return std::nullopt;
  return picked.front();
}

}  // namespace qsomend
