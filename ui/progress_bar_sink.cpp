// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/progress_bar_sink.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <limits>

namespace qsomend {
namespace {

// Drives a progress bar from inside a running conversion: SetMaximum fixes the divisor that
// SetPosition scales by, so it comes first.
constexpr auto kRefreshInterval = std::chrono::milliseconds(33);

}  // namespace

ProgressBarSink::ProgressBarSink(QProgressBar* bar, std::function<Clock::time_point()> now)
    : bar_(bar), now_(std::move(now)), lastRefresh_(now_()) {}

ProgressBarSink::~ProgressBarSink() {
  bar_->setVisible(false);
}

int ProgressBarSink::Scaled(std::int64_t value) const {
  return static_cast<int>(value / divisor_);
}

void ProgressBarSink::SetMaximum(std::int64_t maximum) {
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  // The + 1 keeps the scaled maximum within int: 5,000,000,000 / 2,147,483,647 is 2, so the
  // divisor is 3 and the range ends at 1,666,666,666.
  divisor_ = maximum > kMax ? maximum / kMax + 1 : 1;
  bar_->setRange(0, Scaled(maximum < 0 ? 0 : maximum));
}

void ProgressBarSink::SetPosition(std::int64_t position) {
  // A position that comes too early is dropped, not shown later.
  if (now_() - lastRefresh_ < kRefreshInterval) return;
  bar_->setValue(Scaled(position));
  Refresh();
}

void ProgressBarSink::SetVisible(bool visible) {
  bar_->setVisible(visible);
  Refresh();
}

void ProgressBarSink::Refresh() {
  lastRefresh_ = now_();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace qsomend
