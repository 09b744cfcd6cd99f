// SPDX-License-Identifier: GPL-3.0-or-later
// Sizes on the screen: places designed for 96 dots per inch scaled to a window's screen, and the
// fonts the face's windows use.
#pragma once

#include "win32/system.h"

namespace qsomend {

inline constexpr int kDesignDpi = 96;

// The dots per inch of the screen the window stands on (it changes as the window moves to
// another screen).
[[nodiscard]] int DpiOf(HWND window);
// A length designed for 96 dpi, at dpi.
[[nodiscard]] int Scaled(double designed, int dpi);

// The system's message typeface at points; the caller deletes it (DeleteObject).
[[nodiscard]] HFONT MakeFont(int points, int dpi);
// A typeface of fixed width for the record panes.
[[nodiscard]] HFONT MakeFixedFont(int points, int dpi);

// How wide and high text is in font.
[[nodiscard]] SIZE TextSize(HFONT font, const wchar_t* text);

// The outer size of a window of the given client size, style and dpi.
[[nodiscard]] SIZE OuterSize(int clientWidth, int clientHeight, DWORD style, DWORD extendedStyle,
                             int dpi);

// Sets font on every child of window.
void SetFontOfChildren(HWND window, HFONT font);

}  // namespace qsomend
