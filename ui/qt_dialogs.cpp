// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt_dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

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

}  // namespace

void QtDialogs::ShowMessage(QWidget* parent, const Message& message) {
  QMessageBox box(ToQt(message.icon), message.caption, message.text, QMessageBox::Ok, parent);
  // Message texts are plain; a call sign with "<" must not turn into markup.
  box.setTextFormat(Qt::PlainText);
  if (!message.details.isEmpty()) box.setDetailedText(message.details);
  box.exec();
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

}  // namespace qsomend
