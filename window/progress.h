// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion's progress on the face's progress bar while the run holds the window's thread.
// Repaints are throttled (at most one per 33 ms), so a long log converts about as fast as
// without a window.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "engine/run.h"
#include "window/face.h"

namespace qsomend {

class FaceProgress final : public ProgressSink {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FaceProgress(MainFace& face, std::function<Clock::time_point()> now = Clock::now);
  // Hides the bar, also when the run ended by an error.
  ~FaceProgress() override;
  FaceProgress(const FaceProgress&) = delete;
  FaceProgress& operator=(const FaceProgress&) = delete;

  void SetMaximum(std::int64_t maximum) override;
  void SetPosition(std::int64_t position) override;
  void SetVisible(bool visible) override;

 private:
  void Show();
  [[nodiscard]] int Scaled(std::int64_t value) const;

  MainFace& face_;
  std::function<Clock::time_point()> now_;
  Clock::time_point lastShown_;
  bool visible_ = false;
  std::int64_t maximum_ = 0;
  std::int64_t position_ = 0;
  std::int64_t divisor_ = 1;  // a bar counts in int; a huge line count is scaled down
};

}  // namespace qsomend
