// SPDX-License-Identifier: GPL-3.0-or-later
// Runs action and returns the text of the Error it throws; a marker when it throws none.
#pragma once

#include <string>

#include "engine/error.h"

namespace qsomend::testing {

inline constexpr char kNoError[] = "(no error)";

template <class Action>
std::string ErrorOf(Action&& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.Message();
  }
  return kNoError;
}

}  // namespace qsomend::testing
