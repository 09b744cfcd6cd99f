// Program start: the window without arguments, else the command line.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "settings/settings_file.h"

#if defined(QSOMEND_WITH_WINDOW)
#include "ui/window_main.h"
#endif

int main(int argc, char** argv) {
#if defined(QSOMEND_WITH_WINDOW)
  if (argc <= 1) return qsomend::RunWindow(argc, argv);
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
