// SPDX-License-Identifier: GPL-3.0-or-later
// The one exception type of the program: it carries the exact text the user is shown, every
// byte of it (a refused length may hold any byte, a NUL too).
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace qsomend {

class Error : public std::exception {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  [[nodiscard]] const char* what() const noexcept override { return message_.c_str(); }
  [[nodiscard]] const std::string& Message() const noexcept { return message_; }

 private:
  std::string message_;
};

}  // namespace qsomend
