// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion's progress shown on a progress bar while the run holds the window's
// thread. Repaints are throttled (at most one per 33 ms), so a long log converts about as
// fast as without a window; between repaints no events are handled at all, and at a
// repaint only the window system's non-input events are, so clicks and keys wait until the
// run is over.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "engine/run.h"

class QProgressBar;

namespace qsomend {

class ProgressBarSink final : public ProgressSink {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ProgressBarSink(QProgressBar* bar, std::function<Clock::time_point()> now = Clock::now);
  // Hides the bar, also when the run ended by an error.
  ~ProgressBarSink() override;
  ProgressBarSink(const ProgressBarSink&) = delete;
  ProgressBarSink& operator=(const ProgressBarSink&) = delete;

  void SetMaximum(std::int64_t maximum) override;
  void SetPosition(std::int64_t position) override;
  void SetVisible(bool visible) override;

 private:
  void Refresh();
  [[nodiscard]] int Scaled(std::int64_t value) const;

  QProgressBar* bar_;
  std::function<Clock::time_point()> now_;
  Clock::time_point lastRefresh_;
  std::int64_t divisor_ = 1;  // a bar counts in int; a huge line count is scaled down
};

}  // namespace qsomend
