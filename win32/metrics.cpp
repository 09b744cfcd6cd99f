// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/metrics.h"

#include <cmath>

namespace qsomend {
namespace {

// Looked up at run time: Windows 10 has them, Windows 7 and 8 do not.
template <typename Function>
Function User32Function(const char* name) {
  const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  return user32 == nullptr
             ? nullptr
             : reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

LOGFONTW MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  return metrics.lfMessageFont;
}

}  // namespace

int DpiOf(HWND window) {
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (getDpiForWindow != nullptr && window != nullptr) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  const HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignDpi;
}

int Scaled(double designed, int dpi) {
  return static_cast<int>(std::lround(designed * dpi / kDesignDpi));
}

HFONT MakeFont(int points, int dpi) {
  LOGFONTW font = MessageFont();
  font.lfHeight = -::MulDiv(points, dpi, 72);
  font.lfWidth = 0;
  font.lfWeight = FW_NORMAL;
  font.lfItalic = FALSE;
  return ::CreateFontIndirectW(&font);
}

HFONT MakeFixedFont(int points, int dpi) {
  LOGFONTW font{};
  font.lfHeight = -::MulDiv(points, dpi, 72);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  ::lstrcpynW(font.lfFaceName, L"Consolas", LF_FACESIZE);
  return ::CreateFontIndirectW(&font);
}

SIZE TextSize(HFONT font, const wchar_t* text) {
  SIZE size{};
  const HDC screen = ::GetDC(nullptr);
  const HGDIOBJ old = ::SelectObject(screen, font);
  ::GetTextExtentPoint32W(screen, text, ::lstrlenW(text), &size);
  ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  return size;
}

SIZE OuterSize(int clientWidth, int clientHeight, DWORD style, DWORD extendedStyle, int dpi) {
  RECT rect{0, 0, clientWidth, clientHeight};
  static const auto adjustForDpi = User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  if (adjustForDpi != nullptr) {
    adjustForDpi(&rect, style, FALSE, extendedStyle, static_cast<UINT>(dpi));
  } else {
    ::AdjustWindowRectEx(&rect, style, FALSE, extendedStyle);
  }
  return {rect.right - rect.left, rect.bottom - rect.top};
}

void SetFontOfChildren(HWND window, HFONT font) {
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM value) -> BOOL {
        ::SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(value), TRUE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(font));
}

}  // namespace qsomend
