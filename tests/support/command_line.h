// SPDX-License-Identifier: GPL-3.0-or-later
// The built qsomend run as the user runs it, for the command-line tests: through the shell on
// Linux, started as a Windows program starts another on Windows. Each harness works in a
// folder of its own, where the program runs, with a settings folder of its own beside it
// (XDG_CONFIG_HOME, on Windows APPDATA), so the user's settings never take part; both go with
// the harness.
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
  // The program's XDG_CONFIG_HOME (APPDATA): its settings file is qsomend/qsomend.ini in it.
  [[nodiscard]] const std::filesystem::path& SettingsHome() const { return settings_; }
  void WriteFile(const std::string& name, const std::string& bytes) const;
  [[nodiscard]] std::string ReadFile(const std::string& name) const;

  struct Options {
    std::string input;    // a shell command whose output is piped in; empty: none (Linux)
    std::string shell;    // shell commands run first, such as "ulimit -f 4; " (Linux)
    std::string program;  // empty: the built qsomend
  };
  // Runs the program in the folder with arguments (each passed as it is), standard input from
  // options.input or else the null device, and catches what it writes.
  Outcome Run(const std::vector<std::string>& arguments, const Options& options) const {
    return Start(arguments, options, {});
  }
  Outcome Run(const std::vector<std::string>& arguments) const { return Run(arguments, {}); }
  // The same with standard input reading the file named in the folder.
  Outcome RunFrom(const std::string& inputFile, const std::vector<std::string>& arguments) const {
    return Start(arguments, {}, inputFile);
  }

  // What the folder holds, folders too, by path relative to it, other than known.
  [[nodiscard]] std::vector<std::string> Others(const std::vector<std::string>& known) const;
  // Removes everything in the folder.
  void Empty() const;

 private:
  Outcome Start(const std::vector<std::string>& arguments, const Options& options,
                const std::string& inputFile) const;

  std::filesystem::path root_;
  std::filesystem::path folder_;
  std::filesystem::path settings_;
};

}  // namespace qsomend::testing
