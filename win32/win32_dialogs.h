// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs of the Win32 face: the system's message box, task dialog and file dialogs, and
// the input box of Add (a small dialog of the program's own: Windows has none). The only file
// that shows them.
#pragma once

#include "win32/system.h"
#include "window/dialogs.h"

namespace qsomend {

class Win32Dialogs final : public Dialogs {
 public:
  // The window that owns a dialog when the thread has no active window (the window system may
  // not have made the main window active yet).
  void SetMainWindow(HWND window) { mainWindow_ = window; }

  bool ShowMessage(const Message& message) override;
  std::string InputBox(const InputRequest& request) override;
  std::optional<std::string> OpenFile(const OpenFileRequest& request) override;
  std::optional<std::string> SaveFile(const SaveFileRequest& request) override;

 private:
  // The thread's active window (the main window or a review), else the main window while it
  // shows; none before it does.
  [[nodiscard]] HWND Owner() const;

  HWND mainWindow_ = nullptr;
};

}  // namespace qsomend
