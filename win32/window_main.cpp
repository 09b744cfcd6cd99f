// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/window_main.h"

#include "engine/file_system.h"
#include "win32/main_window.h"
#include "win32/system.h"
#include "win32/wide.h"
#include "win32/win32_dialogs.h"

namespace qsomend {
namespace {

// A path as Browse gives it: absolute, from the folder the program started in.
std::string FullPath(const std::string& path) {
  const std::wstring name = Wide(path);
  const DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  full.resize(::GetFullPathNameW(name.c_str(), size, full.data(), nullptr));
  return Utf8(full);
}

}  // namespace

int RunWindow(const std::vector<std::string>& files) {
  // The file dialogs are the shell's, which wants its apartment.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const INITCOMMONCONTROLSEX controls{
      sizeof(INITCOMMONCONTROLSEX),
      ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);

  std::vector<std::string> startFiles;
  for (const std::string& file : files) startFiles.push_back(FullPath(file));

  Win32Dialogs dialogs;
  int status = 0;
  {
    // Any error report from loading the settings shows before the window does.
    MainWindow window({dialogs, {}, RealFileSystem()});
    dialogs.SetMainWindow(window.Handle());
    STARTUPINFOW start{};
    start.cb = sizeof start;
    ::GetStartupInfoW(&start);
    window.Show((start.dwFlags & STARTF_USESHOWWINDOW) != 0 ? start.wShowWindow : SW_SHOWNORMAL,
                std::move(startFiles));
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (window.PreTranslate(msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    status = msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  return status;
}

}  // namespace qsomend
