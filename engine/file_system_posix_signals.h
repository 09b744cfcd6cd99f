// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX file system's guard against signals: named temporary files that every signal whose
// default action ends the program removes before it ends, and the holding back of those signals
// while a file changes its name, so that the step is not cut in two.
#pragma once

#include <signal.h>

#include <string>

namespace qsomend {

// Named temporary files that any signal ending the program removes before it ends. The handler
// touches only these slots, through lock-free atomics, and async-signal-safe calls.
class Temporaries {
 public:
  // The slot now holding path, or -1 when none is free (the file then goes unprotected).
  // Registered before the file exists, no signal finds it unregistered.
  static int Add(const std::string& path);
  static void Drop(int slot);
};

// Holds the signals that end the program back on this thread while it lives; they arrive once
// it is gone.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace qsomend
