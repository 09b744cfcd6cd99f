// SPDX-License-Identifier: GPL-3.0-or-later
// A message box with details behind "Show Details..." or a second button beside OK (the closing
// box's "Review changes..."): the system's message box has neither.
#pragma once

#include "win32/system.h"
#include "window/dialogs.h"

namespace qsomend {

// Modal, owned by owner (none: the thread's windows are disabled). True when the message's
// second button closed it; OK, Escape and the close button give false.
bool ShowMessageDialog(HWND owner, const Message& message);

// The system's icon for a message: as the message box's style asks for it, and as a resource.
struct SystemIcon {
  UINT messageBoxStyle;
  LPCWSTR resource;
};
[[nodiscard]] SystemIcon SystemIconOf(MessageIcon icon);

}  // namespace qsomend
