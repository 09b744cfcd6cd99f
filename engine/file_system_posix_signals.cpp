// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/file_system_posix_signals.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace qsomend {
namespace {

// The signals whose default action ends the program and that may come at any moment: held
// back while a file changes its name.
constexpr int kProtectedSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGPIPE,   SIGALRM,
                                     SIGTERM,   SIGUSR1, SIGUSR2, SIGXCPU,   SIGXFSZ,
                                     SIGVTALRM, SIGPROF, SIGPOLL, SIGSTKFLT, SIGPWR};
// Those that a fault of the program itself raises: they end it too, but are never held back.
constexpr int kFaultSignals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

template <class Each>
void ForEachEndingSignal(Each&& each) {
  for (const int signal : kProtectedSignals) each(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
  for (const int signal : kFaultSignals) each(signal);
}

void AddHeldSignals(sigset_t& set) {
  for (const int signal : kProtectedSignals) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
}

class TemporarySlots {
 public:
  static int Add(const std::string& path) {
    static const bool installed = InstallHandlers();
    (void)installed;
    if (path.size() >= sizeof(Slot::path)) return -1;
    for (int i = 0; i < kSlots; ++i) {
      int expected = kFree;
      if (slots_[i].state.compare_exchange_strong(expected, kFilling)) {
        std::memcpy(slots_[i].path, path.c_str(), path.size() + 1);
        slots_[i].state.store(kArmed);
        return i;
      }
    }
    return -1;
  }

  static void Drop(int slot) {
    if (slot >= 0) slots_[slot].state.store(kFree);
  }

 private:
  static constexpr int kSlots = 8;
  static constexpr int kFree = 0;
  static constexpr int kFilling = 1;
  static constexpr int kArmed = 2;
  struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
  };
  static_assert(std::atomic<int>::is_always_lock_free);

  static bool InstallHandlers() {
    ForEachEndingSignal([](int signal) {
      struct sigaction current {};
      if (::sigaction(signal, nullptr, &current) != 0) return;
      // A signal that the program was started to ignore (nohup) stays ignored, and a handler
      // that someone else installed stays in charge.
      if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO) != 0) return;
      struct sigaction action {};
      action.sa_handler = &TemporarySlots::RemoveAllAndEnd;
      // Back to the default action at once and not held back while handling: raising the
      // signal again in the handler ends the program as the signal would have.
      action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
      sigemptyset(&action.sa_mask);
      AddHeldSignals(action.sa_mask);
      sigdelset(&action.sa_mask, signal);
      ::sigaction(signal, &action, nullptr);
    });
    return true;
  }

  static void RemoveAllAndEnd(int signal) {
    const int savedErrno = errno;
    for (Slot& slot : slots_) {
      if (slot.state.load() == kArmed) ::unlink(slot.path);
    }
    errno = savedErrno;
    ::raise(signal);
  }

  static Slot slots_[kSlots];
};

TemporarySlots::Slot TemporarySlots::slots_[TemporarySlots::kSlots];

}  // namespace

int Temporaries::Add(const std::string& path) {
  return TemporarySlots::Add(path);
}

void Temporaries::Drop(int slot) {
  TemporarySlots::Drop(slot);
}

SignalsHeld::SignalsHeld() {
  sigset_t set;
  sigemptyset(&set);
  AddHeldSignals(set);
  ::pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

SignalsHeld::~SignalsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace qsomend
