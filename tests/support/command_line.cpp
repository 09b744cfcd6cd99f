// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/command_line.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qsomend::testing {

namespace fs = std::filesystem;

// Turns one program call into one shell command and hands back its exit status and output. The
// constructor makes the folders, Run quotes paths and arguments with ShellQuoted, has the shell
// write both output streams to files beside the work folder and reads them back, and the
// destructor removes the whole tree.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that cannot be opened reads as an empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ShellQuoted(std::string_view word) {
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

const std::string& CommandLineHarness::Program() {
  static const std::string program = QSOMEND_BINARY;
  return program;
}

CommandLineHarness::CommandLineHarness() {
  std::string pattern = (fs::temp_directory_path() / "qsomend-cli-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then names the new folder.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  folder_ = root_ / "work";
  settings_ = root_ / "config";
  fs::create_directory(folder_);
  fs::create_directory(settings_);
}

CommandLineHarness::~CommandLineHarness() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void CommandLineHarness::WriteFile(const std::string& name, const std::string& bytes) const {
  WriteBytes(Path(name), bytes);
}

std::string CommandLineHarness::ReadFile(const std::string& name) const {
  return ReadBytes(Path(name));
}

Outcome CommandLineHarness::Run(const std::vector<std::string>& arguments,
                                const Options& options) const {
  const fs::path out = root_ / "stdout";
  const fs::path err = root_ / "stderr";
  // Nothing is put after options.shell, so it must bring its own separator, such as "; ".
  std::string command = "cd " + ShellQuoted(folder_.string()) + " || exit 125; " + options.shell;
  if (!options.input.empty()) command += options.input + " | ";
  command += "XDG_CONFIG_HOME=" + ShellQuoted(settings_.string()) + " " +
             ShellQuoted(options.program.empty() ? Program() : options.program);
  for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
  command += " >" + ShellQuoted(out.string()) + " 2>" + ShellQuoted(err.string());
  // Only without piped input, since this redirection would take the place of the pipe.
  if (options.input.empty()) command += " </dev/null";
  const int raw = std::system(command.c_str());
  Outcome outcome;
  outcome.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.out = ReadBytes(out);
  outcome.err = ReadBytes(err);
  // Removed so that a later Run whose shell part ends before the redirections does not read old
  // output.
  fs::remove(out);
  fs::remove(err);
  return outcome;
}

std::vector<std::string> CommandLineHarness::Others(const std::vector<std::string>& known) const {
  std::vector<std::string> others;
  for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
    const std::string name = entry.path().lexically_relative(folder_).string();
    // known must hold paths relative to the folder, such as "sub/a.adi"; the result's order is
    // that of the directory walk.
    if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
  }
  return others;
}

void CommandLineHarness::Empty() const {
  // The settings folder lies outside, so settings outlast this.
  for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
}

}  // namespace qsomend::testing
