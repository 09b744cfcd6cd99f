// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs on Qt's standard widgets; the only place that uses QMessageBox, QInputDialog
// and QFileDialog. Each is owned by the application's active window.
#pragma once

#include "window/dialogs.h"

namespace qsomend {

class QtDialogs final : public Dialogs {
 public:
  bool ShowMessage(const Message& message) override;
  std::string InputBox(const InputRequest& request) override;
  std::optional<std::string> OpenFile(const OpenFileRequest& request) override;
  std::optional<std::string> SaveFile(const SaveFileRequest& request) override;
};

}  // namespace qsomend
