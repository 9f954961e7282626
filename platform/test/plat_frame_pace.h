// Test hooks of the frame pacer (platform/plat_frame_pace.h): a clock of its own that moves only
// when a test does work, the pacer sleeps or a present waits; a display refreshing on that clock,
// whose presents wait for its next refresh or end at once; and the flips and sleeps.
//
// Test-only: platform/test/plat_frame_pace.h holds what only tests use of platform/plat_frame_pace.h
// (the test back end's controls and records). The module's own sources and the tests include it;
// engine, game and launcher code never do.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/plat_frame_pace.h"

// Clock at 0, 60 Hz, presents ending at once, nothing recorded; the pacer measuring afresh.
void plat_TestFramePaceReset();
// Work between flips: moves the pacer's clock.
void plat_TestFramePaceAdvance(int64_t microseconds);
// From now on each present ends at the display's first refresh after it began (a display that
// waits), or at once.
void plat_TestFramePaceSetPresentsWait(bool wait);
// A present that does not wait takes this long from now on (copying the frame out).
void plat_TestFramePaceSetPresentCost(int64_t microseconds);
// Whether the pacer takes presents for ones that do not wait, and sleeps a whole game frame.
bool plat_TestFramePaceSleeping();
// The display refreshes this many times a second from clock 0 on, and reports it; at 0 it reports
// no rate and refreshes at 60 Hz.
void plat_TestFramePaceSetRefreshRate(int32_t hertz);
// The pacer's clock when each frame since the reset reached the display, and each sleep's length.
std::vector<int64_t> plat_TestFramePaceFlips();
std::vector<int64_t> plat_TestFramePaceSleeps();
