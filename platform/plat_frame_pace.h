// Platform layer: pacing the program window's frames to its display, not for engine, game or
// launcher code.
//
// The menus count their animation in frames, as shown on a 640x480 mode at that mode's refresh (60
// Hz on most cards, up to 85 on some); races count ticks and do not depend on it. So the game shows
// one frame every n refreshes of the display the program window is on:
//   n = 1 below 100 Hz: every refresh, which is the pace the menus had (up to 85 Hz), and frames
//     that each stay one refresh move evenly, where about 60 a second at, say, 90 Hz would stay 1
//     and 2 refreshes by turns and judder;
//   n = round(refresh / 60) from 100 Hz up: 100 and 120 Hz -> 2, 144 -> 2 (72 a second), 165 -> 3,
//     240 -> 4, 360 -> 6, the nearest to 60 a second that still moves evenly.
// A game frame is n refresh periods. The refresh is read before every frame, so a window moved to
// another display takes up its pace at once; when SDL does not know it, it is taken as 60 Hz.
//
// A frame reaches the window through a flip (plat_SurfaceFlip) or an OpenGL swap
// (plat_GlSwapBuffers), each one present asking for vsync, so that a present waits for the
// refresh where the driver can. Waiting for every n-th refresh takes one mechanism on both paths:
// where presents wait, the pacer sleeps before a present until half a period before the n-th
// refresh after the previous present ended, and the present waits for that refresh. The
// presenter's vsync is only on or off, and a driver clamping an OpenGL swap interval above 1 to 1
// would leave a pacer counting on interval n running at every refresh; so both keep waiting for
// one refresh and the pacer skips the others. It never sleeps past one game frame after the
// previous present began, either: a present that does not wait but takes more than half a period
// to copy the frame out (a large software picture) would otherwise stretch every frame by the
// difference. Where presents do not wait (a virtual X server, a software OpenGL, a driver ignoring
// the request) the pacer sleeps until one game frame after the previous flip began: the menus keep
// one speed whether or not the driver honours vsync. It sleeps there only once presents were seen
// not to wait.
//
// Two states, decided once a window of kPlatFramePaceWindow flips:
//   measuring (presents wait): when most presents ended sooner than a game frame less a tenth of
//     a period after the one before, they do not wait -> sleeping. A display that waits puts them
//     a whole game frame apart; one that does not, half a period short of a game frame after the
//     pacer's own sleep, or as soon as a slower game is done. So the bound sits a tenth of a
//     period below a game frame at any n (0.9 of a game frame for n = 1): 0.9 of one would miss a
//     display that does not wait from 270 Hz (n = 5) up. Counting quick flips rather than
//     averaging the intervals keeps one long pause (a course loading) from hiding a window of
//     quick frames.
//   sleeping (presents do not wait): when most presents themselves took more than half a period,
//     the display waits after all -> measuring.
// In both states a late frame flips at once and the next one a whole game frame after it, never in
// a burst; a frame sleeps at most once, and never for nothing.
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
