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
  // A frame went to the display: the test back end records when, and lets the present take the
  // time a test set for it.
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

struct TestPace {
  int64_t clock = 0;
  int64_t presentTime = 0;
  int32_t refreshRate = 60;
  std::vector<int64_t> flips;
  std::vector<int64_t> sleeps;
};
TestPace gTest;

int64_t TestNow() { return gTest.clock; }
void TestSleep(int64_t microseconds) {
  gTest.sleeps.push_back(microseconds);
  gTest.clock += microseconds;
}
int32_t TestRefreshRate() { return gTest.refreshRate; }
void TestPresented() {
  gTest.flips.push_back(gTest.clock);
  gTest.clock += gTest.presentTime;
}

constexpr FramePaceOps kTestOps{TestNow, TestSleep, TestRefreshRate, TestPresented};

const FramePaceOps* gOps = &kRealOps;

struct Pacer {
  bool sleeping = false;
  bool flipped = false;  // lastFlip holds a flip
  int64_t lastFlip = 0;
  int64_t flipAt = 0;  // the flip under way
  int64_t period = 0;
  int32_t counted = 0;  // flips of the window so far
  int32_t hits = 0;     // of them, measuring: quick flips; sleeping: slow presents
};
Pacer gPacer;

constexpr int32_t kUnknownRefreshRate = 60;

int64_t Period() {
  const int32_t reported = gOps->refreshRate();
  const int32_t hertz = reported > 0 ? reported : kUnknownRefreshRate;
  return (1000000 + hertz / 2) / hertz;
}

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
  gPacer.period = Period();
  int64_t now = gOps->now();
  if (gPacer.sleeping && gPacer.flipped && now < gPacer.lastFlip + gPacer.period) {
    gOps->sleep(gPacer.lastFlip + gPacer.period - now);
    now = gOps->now();
  }
  gPacer.flipAt = now;
}

void plat_FramePaceAfterPresent() {
  gOps->presented();
  const int64_t presentTime = gOps->now() - gPacer.flipAt;
  const int64_t interval = gPacer.flipAt - gPacer.lastFlip;
  const bool first = !gPacer.flipped;
  gPacer.lastFlip = gPacer.flipAt;
  gPacer.flipped = true;
  if (first) return;
  if (gPacer.sleeping ? presentTime * 2 > gPacer.period : interval * 10 < gPacer.period * 9) ++gPacer.hits;
  if (++gPacer.counted < kPlatFramePaceWindow) return;
  if (gPacer.hits * 2 > kPlatFramePaceWindow) gPacer.sleeping = !gPacer.sleeping;
  gPacer.counted = 0;
  gPacer.hits = 0;
}

void plat_TestFramePaceReset() { Reset(); }
void plat_TestFramePaceAdvance(int64_t microseconds) { gTest.clock += microseconds; }
void plat_TestFramePaceSetPresentTime(int64_t microseconds) { gTest.presentTime = microseconds; }
void plat_TestFramePaceSetRefreshRate(int32_t hertz) { gTest.refreshRate = hertz; }
std::vector<int64_t> plat_TestFramePaceFlips() { return gTest.flips; }
std::vector<int64_t> plat_TestFramePaceSleeps() { return gTest.sleeps; }
