// SPDX-License-Identifier: GPL-3.0-or-later
// What the face's two windows share as windows: their class, with the program's icon, and the
// object each window procedure serves.
#pragma once

#include "win32/system.h"

namespace qsomend {

// A window class of the program's icon, the arrow cursor and the dialogs' background colour.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure);

// The object a window serves, handed to CreateWindowExW as its last argument: kept with the
// window from WM_NCCREATE on; null before, and once the window has forgotten it.
template <typename Window>
[[nodiscard]] Window* ServedBy(HWND window, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  return reinterpret_cast<Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The window forgets its object (at WM_NCDESTROY): no message reaches it after.
inline void ForgetServed(HWND window) {
  ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}

}  // namespace qsomend
