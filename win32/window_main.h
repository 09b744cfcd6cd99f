// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 window's program start.
#pragma once

#include <string>
#include <vector>

namespace qsomend {

// Opens the main window and runs its message loop until the program ends; files (named after
// the program: Open with, a log dropped onto the program's icon) are taken as a drop is, once
// the window shows. Returns the program's exit status.
int RunWindow(const std::vector<std::string>& files);

}  // namespace qsomend
