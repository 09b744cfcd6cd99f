// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>

#include "tests/window/fakes.h"

namespace qsomend {
namespace {

using Clock = FaceProgress::Clock;

TEST(FaceProgress, RepaintsAtMostEvery33Milliseconds) {
  testing::FakeMainFace face;
  Clock::time_point now{};
  {
    FaceProgress progress(face, [&now] { return now; });
    progress.SetMaximum(2000);
    EXPECT_TRUE(face.progress.empty());  // the bar stays hidden while the lines are counted
    progress.SetVisible(true);
    ASSERT_EQ(face.progress.size(), 1u);
    EXPECT_TRUE(face.progress.back().visible);
    EXPECT_EQ(face.progress.back().maximum, 2000);
    // 1000 positions, 1 ms apart: one second, so about 30 repaints.
    for (int line = 1; line <= 1000; ++line) {
      now += std::chrono::milliseconds(1);
      progress.SetPosition(line);
    }
    const std::size_t repaints = face.progress.size() - 1;
    EXPECT_GE(repaints, 25u);
    EXPECT_LE(repaints, 31u);
    EXPECT_GT(face.progress.back().position, 950);
    // Positions that come faster than the interval are not painted.
    progress.SetPosition(1001);
    EXPECT_EQ(face.progress.size() - 1, repaints);
  }
  EXPECT_FALSE(face.ProgressShown());
}

TEST(FaceProgress, ScalesHugeLineCountsToTheBar) {
  testing::FakeMainFace face;
  Clock::time_point now{};
  FaceProgress progress(face, [&now] { return now; });
  const std::int64_t lines = 5'000'000'000;
  progress.SetMaximum(lines);
  progress.SetVisible(true);
  const int maximum = face.progress.back().maximum;
  EXPECT_GT(maximum, 0);
  now += std::chrono::seconds(1);
  progress.SetPosition(lines);
  EXPECT_EQ(face.progress.back().position, maximum);
  now += std::chrono::seconds(1);
  progress.SetPosition(lines / 2);
  EXPECT_LE(std::abs(face.progress.back().position - maximum / 2), 1);
}

// A source read as it comes (a FIFO) has no line count: the bar has no maximum, and a position
// past any int stays within the bar.
TEST(FaceProgress, KeepsAPositionWithoutMaximumWithinTheBar) {
  testing::FakeMainFace face;
  Clock::time_point now{};
  FaceProgress progress(face, [&now] { return now; });
  progress.SetMaximum(0);
  progress.SetVisible(true);
  now += std::chrono::seconds(1);
  progress.SetPosition(5'000'000'000);
  EXPECT_EQ(face.progress.back().maximum, 0);
  EXPECT_EQ(face.progress.back().position, 2147483647);
}

TEST(FaceProgress, HidesTheBarWhenTheRunEndsByAnError) {
  testing::FakeMainFace face;
  try {
    FaceProgress progress(face);
    progress.SetMaximum(10);
    progress.SetVisible(true);
    throw std::runtime_error("disk full");
  } catch (const std::runtime_error&) {
  }
  ASSERT_FALSE(face.progress.empty());
  EXPECT_FALSE(face.ProgressShown());
}

}  // namespace
}  // namespace qsomend
