// SPDX-License-Identifier: GPL-3.0-or-later
// `qsomend convert` on the real file system as it works where the disk refuses unnamed files:
// every output is built under a named temporary file. A test program only, so that a real
// process on that way can be sent a real signal; the shipped program has no such switch.
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  qsomend::CommandLineEnvironment environment{
      std::cout, std::cerr, false, qsomend::NamedTemporaryFileSystem(), {}};
  const int status = qsomend::RunCommandLine(arguments, environment);
  std::cout.flush();
  return status;
}
