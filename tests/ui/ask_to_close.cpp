// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/ask_to_close.h"

#include <X11/Xlib.h>

namespace qsomend::testing {

// Opens a connection of its own, sends the window one WM_PROTOCOLS client message and closes the
// connection again.
bool AskToClose(const std::string& display, unsigned long window) {
  Display* x = ::XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = ::XInternAtom(x, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(::XInternAtom(x, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server sends the event to the client that created the window;
  // XCloseDisplay flushes it out.
  const bool sent = ::XSendEvent(x, window, False, NoEventMask, &close) != 0;
  ::XCloseDisplay(x);
  return sent;
}

}  // namespace qsomend::testing
