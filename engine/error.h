// The one exception type of the program: it carries the exact text the user is shown.
#pragma once

#include <stdexcept>
#include <string>

namespace qsomend {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace qsomend
