// The frame pacer's schedule on its own clock: displays of each refresh rate whose presents wait
// for the refresh or end at once, work between flips injected, the flips and sleeps read back.
#include <gtest/gtest.h>

#include <vector>

#include "platform/plat_backend.h"
#include "platform/plat_display.h"
#include "platform/plat_frame_pace.h"
#include "platform/test/plat_display.h"
#include "platform/test/plat_frame_pace.h"

namespace {

struct Display {
  int32_t hertz;      // as reported, 0 for unknown (the test display then refreshes at 60 Hz)
  int32_t refreshes;  // to a game frame
};

// The refreshes the menus' frames should stay: every one below 100 Hz, from there on the number
// nearest to 60 frames a second.
constexpr Display kDisplays[] = {{60, 1},  {75, 1},  {85, 1},  {90, 1},  {100, 2}, {120, 2},
                                 {144, 2}, {165, 3}, {240, 4}, {360, 6}, {0, 1}};

constexpr int64_t kWork = 1000;

class FramePace : public ::testing::Test {
 protected:
  void SetUp() override { plat_UseBackend(kPlatBackendTest); }
  void TearDown() override { plat_UseBackend(kPlatBackendReal); }

  static void Use(const Display& display, bool presentsWait) {
    plat_TestFramePaceReset();
    plat_TestFramePaceSetRefreshRate(display.hertz);
    plat_TestFramePaceSetPresentsWait(presentsWait);
  }
  // A game frame on the display, in microseconds; the display's refreshes fall on whole ones.
  static double FrameLength(const Display& display) {
    return display.refreshes * 1e6 / (display.hertz > 0 ? display.hertz : 60);
  }
  // Frames that each take `work` before their flip.
  static void Frames(int32_t count, int64_t work) {
    for (int32_t i = 0; i < count; ++i) {
      plat_TestFramePaceAdvance(work);
      plat_FramePaceBeforePresent();
      plat_FramePaceAfterPresent();
    }
  }
  static size_t FlipCount() { return plat_TestFramePaceFlips().size(); }
  // The time from each flip to the next, from flip `from` to flip `to` (not included).
  static std::vector<int64_t> Gaps(size_t from, size_t to) {
    const std::vector<int64_t> flips = plat_TestFramePaceFlips();
    std::vector<int64_t> gaps;
    for (size_t i = from + 1; i < to; ++i) gaps.push_back(flips[i] - flips[i - 1]);
    return gaps;
  }
  // Every gap between those flips is a game frame.
  static void ExpectFrameApart(size_t from, size_t to, const Display& display) {
    const std::vector<int64_t> gaps = Gaps(from, to);
    ASSERT_FALSE(gaps.empty());
    for (size_t i = 0; i < gaps.size(); ++i) ASSERT_NEAR(gaps[i], FrameLength(display), 1.0) << "gap " << i;
  }
};

TEST_F(FramePace, EachDisplayShowsAGameFrameEveryNRefreshesWhetherPresentsWaitOrNot) {
  for (const Display& display : kDisplays) {
    SCOPED_TRACE(::testing::Message() << display.hertz << " Hz");
    // Presents that wait pace the frames from the second on; the pacer sleeps only to skip refreshes.
    Use(display, true);
    Frames(3 * kPlatFramePaceWindow, kWork);
    ExpectFrameApart(1, FlipCount(), display);
    EXPECT_FALSE(plat_TestFramePaceSleeping());

    // Presents that end at once are paced by the sleep, once a window of them was measured; so
    // are presents that do not wait but take more than half a period to copy the frame out.
    for (const double cost : {0.0, 0.7}) {
      Use(display, false);
      plat_TestFramePaceSetPresentCost(static_cast<int64_t>(cost * FrameLength(display) / display.refreshes));
      Frames(3 * kPlatFramePaceWindow, kWork);
      ExpectFrameApart(kPlatFramePaceWindow + 1, FlipCount(), display);
      EXPECT_EQ(plat_TestFramePaceSleeping(), cost == 0.0);
    }
  }
}

TEST_F(FramePace, ALateFrameFlipsAtOnceAndTheNextAGameFrameAfterIt) {
  constexpr Display k144Hz{144, 2};
  const int64_t late = 3 * static_cast<int64_t>(FrameLength(k144Hz)) + 500;
  for (const bool presentsWait : {true, false}) {
    SCOPED_TRACE(presentsWait ? "presents wait" : "presents end at once");
    Use(k144Hz, presentsWait);
    Frames(2 * kPlatFramePaceWindow, kWork);
    const size_t lateFlip = FlipCount();
    Frames(1, late);
    Frames(5, kWork);
    // At once: when presents wait, at the first refresh after the frame was done.
    EXPECT_LE(Gaps(lateFlip - 1, lateFlip + 1).front(), late + 1e6 / k144Hz.hertz);
    ExpectFrameApart(lateFlip, FlipCount(), k144Hz);
  }
}

// The pacer follows a display that stops and starts waiting for its refresh, its sleeps and the
// display's waits never adding up.
TEST_F(FramePace, ADisplaySwitchingBetweenWaitingAndNotKeepsThePace) {
  constexpr Display k60Hz{60, 1};
  Use(k60Hz, true);
  Frames(kPlatFramePaceWindow, kWork);
  plat_TestFramePaceSetPresentsWait(false);
  Frames(2 * kPlatFramePaceWindow, kWork);
  ExpectFrameApart(FlipCount() - kPlatFramePaceWindow, FlipCount(), k60Hz);
  EXPECT_TRUE(plat_TestFramePaceSleeping());
  plat_TestFramePaceSetPresentsWait(true);
  const size_t waiting = FlipCount();
  Frames(kPlatFramePaceWindow, kWork);
  ExpectFrameApart(waiting, FlipCount(), k60Hz);

  // A frame late by a quarter of a period leaves the next presents waiting three quarters of one
  // for the refresh: after a window of them the pacer counts on the display again.
  Frames(1, static_cast<int64_t>(FrameLength(k60Hz) * 5 / 4));
  const size_t late = FlipCount();
  Frames(2 * kPlatFramePaceWindow, kWork);
  EXPECT_FALSE(plat_TestFramePaceSleeping());
  ExpectFrameApart(late, FlipCount(), k60Hz);
}

TEST_F(FramePace, AFlipOfThePrimaryGoesThroughThePacer) {
  plat_TestDisplayReset();
  PlatDisplay* display = plat_DisplayCreate(nullptr);
  plat_DisplaySetMode(display, 640, 480, 16);
  PlatSurface* primary = plat_SurfaceCreate(display, kPlatCapsPrimary | kPlatCapsFlip | kPlatCapsComplex, 0, 0,
                                            nullptr, 1);
  ASSERT_NE(primary, nullptr);
  // The game's frames take no time on the pacer's clock, and presents end at once: once measured,
  // each flip sleeps a 60 Hz period.
  for (int32_t i = 0; i < kPlatFramePaceWindow + 2; ++i) ASSERT_EQ(plat_SurfaceFlip(primary), kPlatDisplayOk);
  EXPECT_EQ(FlipCount(), static_cast<size_t>(kPlatFramePaceWindow + 2));
  EXPECT_EQ(plat_TestFramePaceSleeps().back(), 16667);
  plat_SurfaceRelease(primary);
  plat_DisplayRelease(display);
  plat_TestDisplayReset();
}

}  // namespace
