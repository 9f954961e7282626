// Platform layer: pacing the program window's frames to its display, not for engine, game or
// launcher code.
//
// The game changes once a tick and the display shows one frame a refresh, yet the game loops draw
// as fast as they can. A frame reaches the window through a flip (plat_SurfaceFlip) or an OpenGL
// swap (plat_GlSwapBuffers), each asking for vsync, so that a present waiting for the refresh paces
// the loop. Where presents do not wait (a virtual X server, a software OpenGL, a driver ignoring
// the request), the pacer sleeps before a flip until one refresh period after the previous one.
// It sleeps only where presents were seen not to wait: both waits at once would halve the rate.
//
// Two states, decided once a window of kPlatFramePaceWindow flips:
//   measuring (no sleep): when most flips came sooner than 0.9 of a period after the one before,
//     presents do not wait -> sleeping. Counting quick flips rather than averaging the intervals
//     keeps one long pause (a course loading) from hiding a window of quick frames.
//   sleeping: before each flip, sleep until one period after the previous flip's actual time, so a
//     late frame flips at once and the next one a whole period after it, never in a burst. When
//     most presents themselves took more than half a period, the display waits after all ->
//     measuring.
// The period is that of the refresh rate of the program window's display mode, 60 Hz when SDL does
// not know it.
//
// Times are microseconds of a monotonic clock. The test back end's clock is its own, apart from the
// game's test clock (platform/plat_time.h): its sleeps move only that clock and are recorded, so
// tests neither wait nor see their game clock move (platform/test/plat_frame_pace.h).
#pragma once
#include <cstdint>

constexpr int32_t kPlatFramePaceWindow = 30;

// Bracket the present of a frame of the program's window; the first may sleep, the second
// measures the present.
void plat_FramePaceBeforePresent();
void plat_FramePaceAfterPresent();
