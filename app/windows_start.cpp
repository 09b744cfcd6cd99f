// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windows_start.h"

#include <windows.h>

#include <iostream>
#include <string>

#include "engine/file_system.h"
#include "engine/utf8.h"

namespace qsomend {
namespace {

// This program's own path.
std::wstring ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // GetModuleFileNameW cuts a path that does not fit and returns the full buffer size, so a
    // smaller length means the whole path arrived. Otherwise the buffer doubles and the call
    // repeats.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The command line as the shell gave it, without the program's name: the arguments keep the
// user's quoting.
std::wstring ArgumentsOf(const wchar_t* commandLine) {
  const wchar_t* at = commandLine;
  if (*at == L'"') {
    ++at;
    while (*at != L'\0' && *at != L'"') ++at;
    if (*at == L'"') ++at;
  } else {
    while (*at != L'\0' && *at != L' ' && *at != L'\t') ++at;
  }
  // The blank after the name stays in front, so the result can be appended straight to another
  // quoted name: "C:\my dir\q.com" in.adi leaves " in.adi".
  return at;
}

std::string Utf8Of(const std::wstring& text) {
  // wchar_t is one UTF-16 unit on Windows, so the unit by unit copy keeps surrogate pairs intact.
  return Utf8FromUtf16(std::u16string(text.begin(), text.end()));
}

}  // namespace

int StartWindowProgram() {
  std::wstring program = ProgramPath();
  const std::size_t dot = program.find_last_of(L'.');
  program = program.substr(0, dot == std::wstring::npos ? program.size() : dot) + L".exe";
  // Kept in a variable because CreateProcessW may write into the command line it is given.
  std::wstring commandLine = L"\"" + program + L"\"" + ArgumentsOf(::GetCommandLineW());
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &start, &process) == 0) {
    // Read at once, before another call can replace the thread's last error.
    const int error = WindowsErrorCode(::GetLastError());
    std::cerr << "qsomend: cannot open the window: "
              << FileError("start", Utf8Of(program), error).Message()
              << "; convert on the command line: qsomend convert --help" << std::endl;
    return 1;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return 0;
}

void AttachParentConsole() {
  // Without a parent console to attach to, the standard handles stay as they are.
  if (::AttachConsole(ATTACH_PARENT_PROCESS) == 0) return;
  const auto toConsole = [](DWORD stream, const wchar_t* name) {
    const HANDLE current = ::GetStdHandle(stream);
    if (current != nullptr && current != INVALID_HANDLE_VALUE) return;
    // Read access is asked for on CONOUT$ too: GetConsoleMode, which SetUpWindowsStreams uses to
    // recognise a console, needs it.
    const HANDLE console =
        ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) ::SetStdHandle(stream, console);
  };
  toConsole(STD_INPUT_HANDLE, L"CONIN$");
  toConsole(STD_OUTPUT_HANDLE, L"CONOUT$");
  toConsole(STD_ERROR_HANDLE, L"CONOUT$");
}

}  // namespace qsomend
