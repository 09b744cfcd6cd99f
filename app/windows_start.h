// SPDX-License-Identifier: GPL-3.0-or-later
// The two programs on Windows: qsomend.exe, the window (no console window of its own), and
// qsomend.com, the command line, which the shell finds first for a typed `qsomend`.
#pragma once

namespace qsomend {

// qsomend.com without a command: starts qsomend.exe beside it with the same arguments and
// returns at once, as a window program typed in a console does. Returns the exit status.
int StartWindowProgram();

// qsomend.exe given a command: its output goes to the console it was started from, where the
// shell did not redirect it.
void AttachParentConsole();

}  // namespace qsomend
