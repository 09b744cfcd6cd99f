// SPDX-License-Identifier: GPL-3.0-or-later
// The standard streams on Windows: byte-exact (binary mode: no LF to CR LF, no Ctrl-Z end),
// and where one is a console, the program's UTF-8 text shown as the console's own characters.
#pragma once

namespace qsomend {

// Call once at start, after std::ios::sync_with_stdio(false) and before any output. Returns
// whether standard error is a console that can show the progress bar (one that takes the
// terminal's control sequences).
bool SetUpWindowsStreams();

}  // namespace qsomend
