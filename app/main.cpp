// Program start: the window without arguments, else the command line.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  qsomend::CommandLineEnvironment environment{std::cout, std::cerr, ::isatty(2) == 1,
                                              qsomend::RealFileSystem(), {}};
  const int status = qsomend::RunCommandLine(arguments, environment);
  std::cout.flush();
  return status;
}
