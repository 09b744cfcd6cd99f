// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a module the program loads only when it opens the window, so that the
// command line starts without loading the Qt libraries.
#include "ui/window_main.h"

extern "C" __attribute__((visibility("default"))) int qsomend_run_window(int argc, char** argv) {
  return qsomend::RunWindow(argc, argv);
}
