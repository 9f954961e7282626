// The frame pacer's schedule on its own clock: work between flips and presents of a set length are
// injected, the flips and sleeps read back.
#include <gtest/gtest.h>

#include <vector>

#include "platform/plat_backend.h"
#include "platform/plat_display.h"
#include "platform/plat_frame_pace.h"
#include "platform/test/plat_display.h"
#include "platform/test/plat_frame_pace.h"

namespace {

constexpr int64_t kPeriod100Hz = 10000;

class FramePace : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_UseBackend(kPlatBackendTest);
    plat_TestFramePaceReset();
    plat_TestFramePaceSetRefreshRate(100);
  }
  void TearDown() override { plat_UseBackend(kPlatBackendReal); }

  // Frames that each take `work` before their flip.
  static void Frames(int32_t count, int64_t work) {
    for (int32_t i = 0; i < count; ++i) {
      plat_TestFramePaceAdvance(work);
      plat_FramePaceBeforePresent();
      plat_FramePaceAfterPresent();
    }
  }
  // The time from each flip to the next, from the given flip on.
  static std::vector<int64_t> Gaps(size_t from) {
    const std::vector<int64_t> flips = plat_TestFramePaceFlips();
    std::vector<int64_t> gaps;
    for (size_t i = from + 1; i < flips.size(); ++i) gaps.push_back(flips[i] - flips[i - 1]);
    return gaps;
  }
  static size_t SleepCount() { return plat_TestFramePaceSleeps().size(); }
};

TEST_F(FramePace, QuickFramesFlipOnePeriodApartOnceMeasured) {
  constexpr int32_t kMeasured = kPlatFramePaceWindow + 1;  // the first flip has no interval
  Frames(kMeasured + 20, 4000);
  const std::vector<int64_t> gaps = Gaps(0);
  for (int32_t i = 0; i < kMeasured - 1; ++i) ASSERT_EQ(gaps[i], 4000) << i;
  for (size_t i = kMeasured - 1; i < gaps.size(); ++i) ASSERT_EQ(gaps[i], kPeriod100Hz) << i;
  EXPECT_EQ(plat_TestFramePaceSleeps(), std::vector<int64_t>(20, kPeriod100Hz - 4000));
}

TEST_F(FramePace, ALateFrameFlipsAtOnceAndTheNextAPeriodAfterIt) {
  Frames(kPlatFramePaceWindow + 5, 2000);
  const size_t late = plat_TestFramePaceFlips().size() - 1;
  Frames(1, 3 * kPeriod100Hz + 500);
  Frames(5, 2000);
  EXPECT_EQ(Gaps(late), (std::vector<int64_t>{3 * kPeriod100Hz + 500, kPeriod100Hz, kPeriod100Hz, kPeriod100Hz,
                                              kPeriod100Hz, kPeriod100Hz}));
}

TEST_F(FramePace, AnUnknownRefreshRateIsTakenAs60Hz) {
  plat_TestFramePaceSetRefreshRate(0);
  Frames(kPlatFramePaceWindow + 5, 1000);
  EXPECT_EQ(Gaps(kPlatFramePaceWindow + 1), std::vector<int64_t>(3, 16667));
}

// A display that waits for its refresh paces the frames alone: the pacer sleeping as well would
// halve the rate where the two waits fall apart.
TEST_F(FramePace, PresentsThatWaitForTheDisplayAreNotPacedAgain) {
  plat_TestFramePaceSetPresentTime(8500);
  Frames(3 * kPlatFramePaceWindow, 1000);
  EXPECT_EQ(SleepCount(), 0u);

  // Presents that stop waiting are paced; once they wait again, a window of them ends the sleeps.
  plat_TestFramePaceSetPresentTime(0);
  Frames(2 * kPlatFramePaceWindow, 1000);
  ASSERT_GT(SleepCount(), 0u);
  plat_TestFramePaceSetPresentTime(8500);
  Frames(2 * kPlatFramePaceWindow, 1000);
  const size_t sleeps = SleepCount();
  Frames(2 * kPlatFramePaceWindow, 1000);
  EXPECT_EQ(SleepCount(), sleeps);
}

TEST_F(FramePace, AFlipOfThePrimaryGoesThroughThePacer) {
  plat_TestDisplayReset();
  PlatDisplay* display = plat_DisplayCreate(nullptr);
  plat_DisplaySetMode(display, 640, 480, 16);
  PlatSurface* primary = plat_SurfaceCreate(display, kPlatCapsPrimary | kPlatCapsFlip | kPlatCapsComplex, 0, 0,
                                            nullptr, 1);
  ASSERT_NE(primary, nullptr);
  // The game's frames take no time on the pacer's clock: once measured, each flip sleeps a period.
  for (int32_t i = 0; i < kPlatFramePaceWindow + 2; ++i) ASSERT_EQ(plat_SurfaceFlip(primary), kPlatDisplayOk);
  EXPECT_EQ(plat_TestFramePaceFlips().size(), static_cast<size_t>(kPlatFramePaceWindow + 2));
  EXPECT_EQ(plat_TestFramePaceSleeps(), std::vector<int64_t>{kPeriod100Hz});
  plat_SurfaceRelease(primary);
  plat_DisplayRelease(display);
  plat_TestDisplayReset();
}

}  // namespace
