// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/progress.h"

#include <algorithm>
#include <limits>

namespace qsomend {
namespace {

// Takes a run's 64-bit progress calls and repaints the face's bar: each setter stores its value,
// and Show sends visibility, maximum and position together, the two numbers divided alike.
constexpr auto kShowInterval = std::chrono::milliseconds(33);
constexpr std::int64_t kLargestInt = std::numeric_limits<int>::max();

}  // namespace

FaceProgress::FaceProgress(MainFace& face, std::function<Clock::time_point()> now)
    : face_(face), now_(std::move(now)), lastShown_(now_()) {}

FaceProgress::~FaceProgress() {
  if (visible_) SetVisible(false);
}

int FaceProgress::Scaled(std::int64_t value) const {
  // A source read as it comes (a FIFO) has no maximum: its position may pass any.
  return static_cast<int>(std::min(value / divisor_, kLargestInt));
}

void FaceProgress::SetMaximum(std::int64_t maximum) {
  maximum_ = maximum < 0 ? 0 : maximum;
  // A maximum of 3,000,000,000 gives divisor 2, so the bar gets 1,500,000,000, which fits an int.
  divisor_ = maximum_ > kLargestInt ? maximum_ / kLargestInt + 1 : 1;
}

void FaceProgress::SetPosition(std::int64_t position) {
  position_ = position < 0 ? 0 : position;
  // A skipped position stays stored, so the next Show sends the latest one.
  if (now_() - lastShown_ >= kShowInterval) Show();
}

void FaceProgress::SetVisible(bool visible) {
  visible_ = visible;
  Show();
}

void FaceProgress::Show() {
  lastShown_ = now_();
  face_.ShowProgress(visible_, Scaled(maximum_), Scaled(position_));
}

}  // namespace qsomend
