/*
 * Checks the platform layer's clocks and system calls: a test clock that moves only when a test
 * advances it, the real clock, an NT flag that only the test backend reports, and the fatal
 * message box.
 */
#include <gtest/gtest.h>

#include "platform/plat_backend.h"
#include "platform/plat_internal.h"
#include "platform/plat_system.h"
#include "platform/plat_time.h"
#include "platform/test/plat_system.h"
#include "platform/test/plat_time.h"

namespace {

// Puts each test on the test backend with a reset clock; TearDown restores the real backend for
// the tests that use no fixture.
class PlatTestClock : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_UseBackend(kPlatBackendTest);
    plat_TestClockReset();
  }
  void TearDown() override { plat_UseBackend(kPlatBackendReal); }
};

TEST_F(PlatTestClock, MovesOnlyWhenAdvancedAndKeepsPartMilliseconds) {
  int64_t count = -1;
  ASSERT_TRUE(plat_QueryPerformanceCounter(&count));
  EXPECT_EQ(count, 0);
  // The counter counts microseconds, and ticks keep the fractions: 1500 + 600 = 2100 µs reads as 2
  // ms, not 1 + 0.
  plat_TestClockAdvanceMicroseconds(1500);
  plat_TestClockAdvanceMicroseconds(600);
  ASSERT_TRUE(plat_QueryPerformanceCounter(&count));
  EXPECT_EQ(count, 2100);
  EXPECT_EQ(plat_GetTickCount(), 2u);
}

TEST_F(PlatTestClock, TickCountWrapsAndTheCounterCanBeAbsent) {
  // Ticks are 32-bit, so 0xFFFFFFFF plus 2 ms wraps round to 1.
  plat_TestClockSetTickCount(0xFFFFFFFFu);
  plat_TestClockAdvanceMicroseconds(2000);
  EXPECT_EQ(plat_GetTickCount(), 1u);
  plat_TestClockSetHasCounter(false);
  int64_t value = 0;
  EXPECT_FALSE(plat_QueryPerformanceCounter(&value));
  EXPECT_FALSE(plat_QueryPerformanceFrequency(&value));
}

TEST(PlatRealClock, IsMonotonic) {
  int64_t a = 0, b = 0, f = 0;
  ASSERT_TRUE(plat_QueryPerformanceFrequency(&f));
  EXPECT_GT(f, 0);
  ASSERT_TRUE(plat_QueryPerformanceCounter(&a));
  ASSERT_TRUE(plat_QueryPerformanceCounter(&b));
  EXPECT_GE(b, a);
}

// Has no fixture, so it switches backends itself; on the real backend the flag changes nothing.
TEST(PlatSystem, OnlyTheTestBackendCanClaimTheRefusedSystem) {
  plat_TestSetWindowsNT(true);
  EXPECT_FALSE(plat_IsWindowsNT());
  plat_UseBackend(kPlatBackendTest);
  EXPECT_TRUE(plat_IsWindowsNT());
  plat_TestSetWindowsNT(false);
  EXPECT_FALSE(plat_IsWindowsNT());
  plat_UseBackend(kPlatBackendReal);
}

// SDL's box does not wrap: a message naming a path would run off a small screen on both sides.
TEST(PlatSystem, TheFatalBoxBreaksLongMessagesIntoLines) {
  // A short message stays whole; longer ones break at spaces, the path after a slash, and an
  // unbroken word every width characters, as "abcdefghij" at 4 shows.
  EXPECT_EQ(plat_MessageBoxText("Out of memory", 20), "Out of memory");
  EXPECT_EQ(plat_MessageBoxText("Couldn't save \"/opt/games/hydrel/data/prefs/prefs.qz\": Read-only file system", 24),
            "Couldn't save\n\"/opt/games/hydrel/data/\nprefs/prefs.qz\":\nRead-only file system");
  EXPECT_EQ(plat_MessageBoxText("abcdefghij", 4), "abcd\nefgh\nij");
}

TEST(PlatSystemDeathTest, FatalExitShowsTheMessageAndEnds) {
  EXPECT_EXIT(plat_FatalAppExit("Out of memory"), ::testing::ExitedWithCode(3), "Out of memory");
}

}  // namespace
