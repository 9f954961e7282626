/*
 * Routes the performance counter, its frequency and the millisecond tick count through a table of
 * function pointers. The real table reads the monotonic clock in nanoseconds; the test table
 * returns values from a struct that tests set or advance by hand. plat_TimeSelectBackend swaps the
 * table, while plat_MonotonicNanoseconds and plat_SleepMicroseconds go to the real clock whichever
 * table is chosen.
 */
#include "platform/plat_time.h"

#include <ctime>

#include "platform/plat_internal.h"
#include "platform/test/plat_time.h"

namespace {

struct TimeOps {
  bool (*counter)(int64_t*);
  bool (*frequency)(int64_t*);
  uint32_t (*tickCount)();
};

bool RealCounter(int64_t* count) {
  if (count) *count = plat_MonotonicNanoseconds();
  return true;
}
// The real counter counts nanoseconds, so its frequency is one billion a second.
bool RealFrequency(int64_t* frequency) {
  if (frequency) *frequency = 1000000000LL;
  return true;
}
uint32_t RealTickCount() { return static_cast<uint32_t>(plat_MonotonicNanoseconds() / 1000000LL); }

constexpr TimeOps kRealOps{RealCounter, RealFrequency, RealTickCount};

struct TestClock {
  bool hasCounter = true;
  int64_t frequency = 1000000;
  int64_t counter = 0;
  uint32_t tickCount = 0;
  int64_t microRemainder = 0;  // microseconds not yet a whole millisecond
};
TestClock gTestClock;

// With hasCounter false, both the counter and the frequency report failure, so callers such as
// NowMicroseconds fall back to the tick count.
bool TestCounter(int64_t* count) {
  if (!gTestClock.hasCounter) return false;
  if (count) *count = gTestClock.counter;
  return true;
}
bool TestFrequency(int64_t* frequency) {
  if (!gTestClock.hasCounter) return false;
  if (frequency) *frequency = gTestClock.frequency;
  return true;
}
uint32_t TestTickCount() { return gTestClock.tickCount; }

constexpr TimeOps kTestOps{TestCounter, TestFrequency, TestTickCount};

const TimeOps* gOps = &kRealOps;

}  // namespace

int64_t plat_MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void plat_SleepMicroseconds(int64_t microseconds) {
  if (microseconds <= 0) return;
  // tv_nsec must stay below one billion, so the wait is split: 1,500,000 µs becomes 1 s and
  // 500,000,000 ns.
  timespec ts{static_cast<time_t>(microseconds / 1000000), static_cast<long>(microseconds % 1000000) * 1000};
  nanosleep(&ts, nullptr);
}

void plat_TimeSelectBackend(PlatBackend backend) {
  gOps = backend == kPlatBackendTest ? &kTestOps : &kRealOps;
}

bool plat_QueryPerformanceCounter(int64_t* count) { return gOps->counter(count); }
bool plat_QueryPerformanceFrequency(int64_t* frequency) { return gOps->frequency(frequency); }
uint32_t plat_GetTickCount() { return gOps->tickCount(); }

void plat_TestClockReset() { gTestClock = TestClock{}; }
void plat_TestClockSetHasCounter(bool hasCounter) { gTestClock.hasCounter = hasCounter; }
void plat_TestClockSetFrequency(int64_t frequency) { gTestClock.frequency = frequency; }
void plat_TestClockSetCounter(int64_t count) { gTestClock.counter = count; }
void plat_TestClockSetTickCount(uint32_t milliseconds) { gTestClock.tickCount = milliseconds; }

void plat_TestClockAdvanceMicroseconds(int64_t microseconds) {
  // Counter ticks are derived from the frequency; whole milliseconds go to the tick count.
  gTestClock.counter += microseconds * gTestClock.frequency / 1000000;
  // The remainder carries sub-millisecond time between calls: two advances of 600 µs give ticks 0
  // then 1, leaving 200.
  int64_t total = gTestClock.microRemainder + microseconds;
  gTestClock.tickCount += static_cast<uint32_t>(total / 1000);
  gTestClock.microRemainder = total % 1000;
}
