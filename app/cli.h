// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: `qsomend convert [options] SOURCE...`.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/file_system.h"
#include "qsomend/version.h"

namespace qsomend {

// Loads the operator settings the command line starts from: the settings file at path (empty:
// the default one), or the initial settings when that file does not exist. Throws Error for a
// file that cannot be read or holds no valid settings.
using SettingsLoader = std::function<OperatorSettings(const std::string& path)>;

struct CommandLineEnvironment {
  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal = false;
  FileSystem& files = RealFileSystem();
  SettingsLoader loadSettings;  // empty: no settings file is read
};

// Runs the command line's arguments (without the program name). Returns the exit status:
// 0 when every source was converted, 1 when a conversion or file failed, 2 for a usage error
// or a refused input check (the highest wins).
[[nodiscard]] int RunCommandLine(const std::vector<std::string>& arguments,
                                 CommandLineEnvironment& environment);

[[nodiscard]] std::string UsageText();

}  // namespace qsomend
