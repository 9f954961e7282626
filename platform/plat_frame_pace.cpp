#include "platform/plat_frame_pace.h"

#include <SDL.h>

#include <algorithm>

#include "platform/plat_internal.h"
#include "platform/test/plat_frame_pace.h"

namespace {

struct FramePaceOps {
  int64_t (*now)();  // microseconds, monotonic
  void (*sleep)(int64_t microseconds);
  int32_t (*refreshRate)();  // hertz of the program window's display mode, 0 when unknown
  // A frame went to the display: the test back end lets the present wait for its display's refresh
  // where a test asks for that, and records when the frame reached the display.
  void (*presented)();
};

int64_t RealNow() { return plat_MonotonicNanoseconds() / 1000; }

int32_t RealRefreshRate() {
  auto* window = static_cast<SDL_Window*>(plat_ProgramWindowNative());
  SDL_DisplayMode mode{};
  if (!window || SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) != 0) return 0;
  return mode.refresh_rate;
}

void RealPresented() {}

constexpr FramePaceOps kRealOps{RealNow, plat_SleepMicroseconds, RealRefreshRate, RealPresented};

// The test back end's display refreshes on its own clock from 0, at the rate it reports or at 60 Hz
// when it reports none; a present that waits ends at the first refresh after it began.
struct TestPace {
  int64_t clock = 0;
  int32_t refreshRate = 60;
  bool presentsWait = false;
  int64_t presentCost = 0;  // of a present that does not wait: copying the frame out
  std::vector<int64_t> flips;
  std::vector<int64_t> sleeps;
};
TestPace gTest;

constexpr int32_t kUnknownRefreshRate = 60;

int64_t TestNow() { return gTest.clock; }
void TestSleep(int64_t microseconds) {
  gTest.sleeps.push_back(microseconds);
  gTest.clock += microseconds;
}
int32_t TestRefreshRate() { return gTest.refreshRate; }
void TestPresented() {
  if (gTest.presentsWait) {
    const int64_t hertz = gTest.refreshRate > 0 ? gTest.refreshRate : kUnknownRefreshRate;
    int64_t refresh = gTest.clock * hertz / 1000000;
    while (refresh * 1000000 / hertz <= gTest.clock) ++refresh;
    gTest.clock = refresh * 1000000 / hertz;
  } else {
    gTest.clock += gTest.presentCost;
  }
  gTest.flips.push_back(gTest.clock);
}

constexpr FramePaceOps kTestOps{TestNow, TestSleep, TestRefreshRate, TestPresented};

const FramePaceOps* gOps = &kRealOps;

// Below this refresh a game frame is one refresh; from it up, the number of refreshes nearest to
// kGameFrameRate a second (see plat_frame_pace.h).
constexpr int64_t kEveryRefreshBelow = 100;
constexpr int64_t kGameFrameRate = 60;

struct FrameTiming {
  int64_t period;     // of a refresh
  int64_t refreshes;  // to a game frame
  int64_t frame;      // a game frame
};

FrameTiming Timing() {
  const int32_t reported = gOps->refreshRate();
  const int64_t hertz = reported > 0 ? reported : kUnknownRefreshRate;
  const int64_t refreshes = hertz < kEveryRefreshBelow ? 1 : (hertz + kGameFrameRate / 2) / kGameFrameRate;
  return {(1000000 + hertz / 2) / hertz, refreshes, (refreshes * 1000000 + hertz / 2) / hertz};
}

struct Pacer {
  bool sleeping = false;
  bool presented = false;  // lastStart and lastEnd hold a present
  int64_t lastStart = 0;   // when the previous present began
  int64_t lastEnd = 0;     // and when it ended
  int64_t start = 0;       // the present under way
  FrameTiming timing{};    // of the present under way
  int32_t counted = 0;     // presents of the window so far
  int32_t hits = 0;        // of them, measuring: quick ones; sleeping: slow ones
};
Pacer gPacer;

void Reset() {
  gPacer = Pacer{};
  gTest = TestPace{};
}

}  // namespace

void plat_FramePaceSelectBackend(PlatBackend backend) {
  gOps = backend == kPlatBackendTest ? &kTestOps : &kRealOps;
  Reset();
}

void plat_FramePaceBeforePresent() {
  const FrameTiming timing = Timing();
  gPacer.timing = timing;
  int64_t now = gOps->now();
  if (gPacer.presented) {
    // Never later than a game frame after the previous present began: a present that does not
    // wait but takes more than half a period must not stretch the frame.
    const int64_t due = gPacer.sleeping ? gPacer.lastStart + timing.frame
                                        : std::min(gPacer.lastEnd + timing.frame - timing.period / 2,
                                                   gPacer.lastStart + timing.frame);
    if (now < due) {
      gOps->sleep(due - now);
      now = gOps->now();
    }
  }
  gPacer.start = now;
}

void plat_FramePaceAfterPresent() {
  gOps->presented();
  const FrameTiming& timing = gPacer.timing;
  const int64_t end = gOps->now();
  const int64_t took = end - gPacer.start;
  const int64_t interval = end - gPacer.lastEnd;
  const bool first = !gPacer.presented;
  gPacer.lastStart = gPacer.start;
  gPacer.lastEnd = end;
  gPacer.presented = true;
  if (first) return;
  if (gPacer.sleeping ? took * 2 > timing.period : interval * 10 < timing.frame * 10 - timing.period) ++gPacer.hits;
  if (++gPacer.counted < kPlatFramePaceWindow) return;
  if (gPacer.hits * 2 > kPlatFramePaceWindow) gPacer.sleeping = !gPacer.sleeping;
  gPacer.counted = 0;
  gPacer.hits = 0;
}

void plat_TestFramePaceReset() { Reset(); }
void plat_TestFramePaceAdvance(int64_t microseconds) { gTest.clock += microseconds; }
void plat_TestFramePaceSetPresentsWait(bool wait) { gTest.presentsWait = wait; }
void plat_TestFramePaceSetPresentCost(int64_t microseconds) { gTest.presentCost = microseconds; }
bool plat_TestFramePaceSleeping() { return gPacer.sleeping; }
void plat_TestFramePaceSetRefreshRate(int32_t hertz) { gTest.refreshRate = hertz; }
std::vector<int64_t> plat_TestFramePaceFlips() { return gTest.flips; }
std::vector<int64_t> plat_TestFramePaceSleeps() { return gTest.sleeps; }
