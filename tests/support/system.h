// SPDX-License-Identifier: GPL-3.0-or-later
// What tests need of the system on Linux and Windows alike: a folder of their own, and an
// environment variable set for a while.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qsomend::testing {

// The environment variable that says where the settings folder is: qsomend/qsomend.ini in it.
#if defined(_WIN32)
inline constexpr char kSettingsHomeVariable[] = "APPDATA";
#else
inline constexpr char kSettingsHomeVariable[] = "XDG_CONFIG_HOME";
#endif

// A new, empty folder under the system's folder for temporary files: PREFIX-XXXXXX.
[[nodiscard]] std::filesystem::path MakeTemporaryFolder(std::string_view prefix);

// Sets an environment variable (UTF-8) for one scope, or unsets it, and puts the old value
// back; the program's own EnvironmentVariable sees it.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::optional<std::string>& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

#if defined(_WIN32)
// Holds a file open as a program that lets no other open it does, while it lives.
class HeldOpen {
 public:
  explicit HeldOpen(const std::filesystem::path& path);
  ~HeldOpen();
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;

 private:
  void* handle_;
};
#endif

}  // namespace qsomend::testing
