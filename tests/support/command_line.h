// SPDX-License-Identifier: GPL-3.0-or-later
// The built qsomend run as the user runs it, through the shell, for the command-line tests.
// Each harness works in a folder of its own (mkdtemp), where the program runs, with a settings
// folder of its own (XDG_CONFIG_HOME) beside it, so the user's settings never take part; both
// go with the harness.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qsomend::testing {

struct Outcome {
  int status = -1;  // the exit status; -1 when the program did not exit
  std::string out;
  std::string err;
};

[[nodiscard]] std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// word quoted for the shell: every byte stands for itself.
[[nodiscard]] std::string ShellQuoted(std::string_view word);

class CommandLineHarness {
 public:
  // The built qsomend.
  static const std::string& Program();

  CommandLineHarness();
  ~CommandLineHarness();
  CommandLineHarness(const CommandLineHarness&) = delete;
  CommandLineHarness& operator=(const CommandLineHarness&) = delete;

  [[nodiscard]] const std::filesystem::path& Folder() const { return folder_; }
  [[nodiscard]] std::filesystem::path Path(const std::string& name) const { return folder_ / name; }
  // The program's XDG_CONFIG_HOME: its settings file is qsomend/qsomend.ini in it.
  [[nodiscard]] const std::filesystem::path& SettingsHome() const { return settings_; }
  void WriteFile(const std::string& name, const std::string& bytes) const;
  [[nodiscard]] std::string ReadFile(const std::string& name) const;

  struct Options {
    std::string input;    // a shell command whose output is piped in; empty: none
    std::string shell;    // shell commands run first, such as "ulimit -f 4; "
    std::string program;  // empty: the built qsomend
  };
  // Runs the program in the folder with arguments (each quoted for the shell), standard input
  // from options.input or else /dev/null, and catches what it writes.
  Outcome Run(const std::vector<std::string>& arguments, const Options& options) const;
  Outcome Run(const std::vector<std::string>& arguments) const { return Run(arguments, {}); }

  // What the folder holds, folders too, by path relative to it, other than known.
  [[nodiscard]] std::vector<std::string> Others(const std::vector<std::string>& known) const;
  // Removes everything in the folder.
  void Empty() const;

 private:
  std::filesystem::path root_;
  std::filesystem::path folder_;
  std::filesystem::path settings_;
};

}  // namespace qsomend::testing
