// SPDX-License-Identifier: GPL-3.0-or-later
// Program start: the window without arguments, else the command line.
#include <malloc.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "settings/settings_file.h"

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

// The window lives in a module of its own: loading the Qt libraries would add tens of
// milliseconds to every conversion from the command line.
int RunWindow(int argc, char** argv) {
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

}  // namespace

int main(int argc, char** argv) {
  // Buffers of a megabyte and more (the text of a record of many megabytes as it grows) come
  // from the system and go back to it whole when freed, so that memory follows the largest
  // record rather than the sum of the sizes it grew through.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
#if defined(QSOMEND_WITH_WINDOW)
  if (argc <= 1) return RunWindow(argc, argv);
#endif
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  qsomend::CommandLineEnvironment environment{
      std::cout, std::cerr, ::isatty(2) == 1, qsomend::RealFileSystem(),
      [](const std::string& path) { return qsomend::ReadOperatorSettings(path); }};
  const int status = qsomend::RunCommandLine(arguments, environment);
  std::cout.flush();
  return status;
}
