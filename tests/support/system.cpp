// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/system.h"

#include <random>
#include <stdexcept>

#include "engine/file_system.h"
#include "engine/utf8.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <stdlib.h>
#endif

namespace qsomend::testing {
namespace {

// An empty optional removes the variable and a present one replaces whatever is there, so
// ScopedEnvironment can use this one call both to set a value and to put the old state back.
void Set(const char* name, const std::optional<std::string>& value) {
#if defined(_WIN32)
  const std::u16string wideName = Utf16FromUtf8(name);
  // wchar_t has 16 bits on Windows, so the UTF-16 units are copied one for one, surrogate pairs
  // included.
  const std::wstring nameText(wideName.begin(), wideName.end());
  if (!value) {
    ::SetEnvironmentVariableW(nameText.c_str(), nullptr);
    return;
  }
  const std::u16string wideValue = Utf16FromUtf8(*value);
  ::SetEnvironmentVariableW(nameText.c_str(),
                            std::wstring(wideValue.begin(), wideValue.end()).c_str());
#else
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
#endif
}

bool IsSet(const char* name) {
#if defined(_WIN32)
  const std::u16string wide = Utf16FromUtf8(name);
  // With no buffer and size 0 the call returns the length needed, terminator included; 0 therefore
  // means that the variable is not there.
  return ::GetEnvironmentVariableW(std::wstring(wide.begin(), wide.end()).c_str(), nullptr, 0) != 0;
#else
  return ::getenv(name) != nullptr;
#endif
}

}  // namespace

std::filesystem::path MakeTemporaryFolder(std::string_view prefix) {
  static std::mt19937_64 random(std::random_device{}());
  const std::filesystem::path under = std::filesystem::temp_directory_path();
  // create_directory returns false when the name is already taken, and with an error_code it does
  // not throw, so a clash just draws another name. After 100 failures the function throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name(prefix);
    name += '-';
    // sizeof counts the terminating zero of kLetters; taking 1 off leaves the 36 characters to
    // draw from.
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    std::error_code error;
    if (std::filesystem::create_directory(under / name, error)) return under / name;
  }
  throw std::runtime_error("cannot make a temporary folder");
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<std::string>& value)
    : name_(name) {
  // The old value is read before Set overwrites it. An unset variable leaves old_ empty, which
  // makes the destructor unset it again. Only the pointer to the name is kept, so the name must
  // outlive this object.
  if (IsSet(name)) old_ = EnvironmentVariable(name);
  Set(name, value);
}

ScopedEnvironment::~ScopedEnvironment() {
  Set(name_, old_);
}

#if defined(_WIN32)
HeldOpen::HeldOpen(const std::filesystem::path& path)
    : handle_(::CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
  // A throw from the constructor means the destructor does not run, so CloseHandle never sees the
  // invalid handle.
  if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold the file open");
}

HeldOpen::~HeldOpen() {
  ::CloseHandle(handle_);
}
#endif

}  // namespace qsomend::testing
