// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs on Qt's standard widgets; the only place that uses QMessageBox, QInputDialog
// and QFileDialog.
#pragma once

#include "ui/dialogs.h"

namespace qsomend {

class QtDialogs final : public Dialogs {
 public:
  bool ShowMessage(QWidget* parent, const Message& message) override;
  QString InputBox(QWidget* parent, const InputRequest& request) override;
  std::optional<QString> OpenFile(QWidget* parent, const OpenFileRequest& request) override;
  std::optional<QString> SaveFile(QWidget* parent, const SaveFileRequest& request) override;
};

}  // namespace qsomend
