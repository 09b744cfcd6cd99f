// SPDX-License-Identifier: GPL-3.0-or-later
// A window asked to close as a window manager's close button asks it (WM_DELETE_WINDOW), for
// the tests that drive the window on an X server of their own. Xlib stays in its own file: its
// macros (None, Bool) would clash with GoogleTest's names.
#pragma once

#include <string>

namespace qsomend::testing {

// False when the request could not be sent.
bool AskToClose(const std::string& display, unsigned long window);

}  // namespace qsomend::testing
