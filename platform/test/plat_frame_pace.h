// Test hooks of the frame pacer (platform/plat_frame_pace.h): a clock of its own that moves only
// when a test does work or the pacer sleeps, presents of a set length, and the flips and sleeps.
//
// Test-only: platform/test/plat_frame_pace.h holds what only tests use of platform/plat_frame_pace.h
// (the test back end's controls and records). The module's own sources and the tests include it;
// engine, game and launcher code never do.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/plat_frame_pace.h"

// Clock at 0, presents taking no time, 60 Hz, nothing recorded; the pacer measuring afresh.
void plat_TestFramePaceReset();
// Work between flips: moves the pacer's clock.
void plat_TestFramePaceAdvance(int64_t microseconds);
// Each present takes this long from now on (a display that waits for its refresh).
void plat_TestFramePaceSetPresentTime(int64_t microseconds);
// The refresh rate of the window's display mode in hertz (0: unknown).
void plat_TestFramePaceSetRefreshRate(int32_t hertz);
// The pacer's clock at each flip since the reset, and the length of each sleep.
std::vector<int64_t> plat_TestFramePaceFlips();
std::vector<int64_t> plat_TestFramePaceSleeps();
