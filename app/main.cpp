// SPDX-License-Identifier: GPL-3.0-or-later
// Program start: the window without arguments or with files to open, else the command line.
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"
#include "settings/settings_file.h"

#if defined(_WIN32)
#include "app/windows_console.h"
#include "app/windows_start.h"
#include "engine/utf8.h"
#if defined(QSOMEND_WINDOW_PROGRAM)
#include "win32/window_main.h"
#endif
#else
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#endif

#if defined(QSOMEND_WITH_WINDOW)
#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#endif

namespace {

#if defined(QSOMEND_WITH_WINDOW)
// The window module beside the program (the build tree) or where it is installed, found from
// the program's own place only: never from the working folder or the library search path.
// Empty when the program cannot tell where it is.
std::filesystem::path WindowModulePath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.is_absolute()) return {};
  const std::filesystem::path beside = program.parent_path() / "qsomend-window.so";
  if (std::filesystem::is_regular_file(beside, error)) return beside;
  return (program.parent_path() / QSOMEND_WINDOW_MODULE_DIR / "qsomend-window.so")
      .lexically_normal();
}

// Whether the arguments ask for the window: none, or a file to open in it (a file manager
// opens a log with "qsomend FILE"). A command, an option, or a word that names nothing on the
// disk (a mistyped command, more likely than a log yet to be made) is the command line's, and
// so is a path that cannot be looked into (no permission, a loop of links), whose reason the
// command line gives; a log called "convert" opens as ./convert.
bool OpensTheWindow(int argc, char** argv) {
  if (argc <= 1) return true;
  const std::string_view first = argv[1];
  if (first.empty() || first[0] == '-' || first == "convert" || first == "help") return false;
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(first), error);
}

// Without a display the window system cannot start; a chosen Qt platform (offscreen, say)
// may need none.
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// The window lives in a module of its own: loading the Qt libraries would add tens of
// milliseconds to every conversion from the command line.
int RunWindow(int argc, char** argv) {
  if (!HasDisplay()) {
    std::cerr << "qsomend: cannot open the window: no display (set DISPLAY or WAYLAND_DISPLAY), "
                 "or convert on the command line: qsomend convert --help\n";
    return 1;
  }
  const std::filesystem::path path = WindowModulePath();
  if (path.empty()) {
    std::cerr << "qsomend: cannot open the window: the program cannot find its own folder\n";
    return 1;
  }
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::cerr << "qsomend: cannot open the window: " << ::dlerror() << '\n';
    return 1;
  }
  using Entry = int (*)(int, char**);
  const auto entry = reinterpret_cast<Entry>(::dlsym(module, "qsomend_run_window"));
  if (entry == nullptr) {
    std::cerr << "qsomend: cannot open the window: " << ::dlerror() << '\n';
    return 1;
  }
  return entry(argc, argv);
}
#endif

#if defined(_WIN32)
// Whether the arguments ask for the window, as on Linux: none, or a file to open in it (Open
// with, a log dropped onto the program's icon). A command, an option, or a word that names
// nothing on the disk is the command line's.
bool OpensTheWindow(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return true;
  const std::string& first = arguments.front();
  if (first.empty() || first[0] == '-' || first == "convert" || first == "help") return false;
  return qsomend::RealFileSystem().IdentifySource(first).kind !=
         qsomend::FileIdentity::Kind::kMissing;
}
#endif

#if !defined(_WIN32)
// Standard input, output and error closed at start would be taken by the first files opened:
// error messages would then land in a report or a log. They are opened on /dev/null first.
void OpenStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

#endif

// The command line, once the standard streams are set up.
int RunCommandLine(const std::vector<std::string>& arguments, bool errIsTerminal) {
  qsomend::CommandLineEnvironment environment{
      std::cout, std::cerr, errIsTerminal, qsomend::RealFileSystem(),
      [](const std::string& path) { return qsomend::ReadOperatorSettings(path); }};
  int status = 1;
  try {
    status = qsomend::RunCommandLine(arguments, environment);
  } catch (const std::exception& error) {
    // Memory running out where no step expected it: a message, and every output abandoned.
    const bool memory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
    std::cerr << "qsomend: " << (memory ? qsomend::SystemErrorText(ENOMEM) : error.what())
              << std::endl;
    return 1;
  }
  std::cout.flush();
  return status;
}

}  // namespace

#if defined(_WIN32)
// The arguments as the system holds them, UTF-16, and as the program holds every text, UTF-8.
// Both programs start here: qsomend.exe, the window, and qsomend.com, the command line.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view argument(argv[i]);
    arguments.push_back(qsomend::Utf8FromUtf16(std::u16string(argument.begin(), argument.end())));
  }
  const bool window = OpensTheWindow(arguments);
#if defined(QSOMEND_WINDOW_PROGRAM)
  if (window) return qsomend::RunWindow(arguments);
  // A command given to the window program runs as qsomend.com would run it; its exit status
  // reaches a batch file, but an interactive shell does not wait for a window program.
  qsomend::AttachParentConsole();
#endif
  std::ios::sync_with_stdio(false);
  const bool errIsTerminal = qsomend::SetUpWindowsStreams();
#if !defined(QSOMEND_WINDOW_PROGRAM)
  if (window) return qsomend::StartWindowProgram();
#endif
  return RunCommandLine(arguments, errIsTerminal);
}
#else
int main(int argc, char** argv) {
  OpenStandardStreams();
  // Buffers of a megabyte and more (the text of a record of many megabytes as it grows) come
  // from the system and go back to it whole when freed, so that memory follows the largest
  // record rather than the sum of the sizes it grew through.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
#if defined(QSOMEND_WITH_WINDOW)
  if (OpensTheWindow(argc, argv)) return RunWindow(argc, argv);
#endif
  std::ios::sync_with_stdio(false);
  return RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), ::isatty(2) == 1);
}
#endif
