// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the window: the application titled "QSOMEND", the main window, the event loop.
#pragma once

namespace qsomend {

// Returns the program's exit code.
int RunWindow(int argc, char** argv);

}  // namespace qsomend
