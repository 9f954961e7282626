// The real sound back end on SDL's audio device (the test environment selects SDL's dummy driver,
// which consumes the mix in real time without a sound card).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/plat_backend.h"
#include "platform/plat_internal.h"
#include "platform/plat_sound.h"
#include "platform/test/plat_sound.h"

namespace {

// A silent one-shot of the length given, playing.
PlatSoundBuffer* OneShot(double seconds) {
  PlatWaveFormat f{1, 1, 22050, 44100, 2, 16, 0};
  PlatSoundBuffer* b = nullptr;
  EXPECT_EQ(plat_SoundBufferCreate(&f, 2 * static_cast<uint32_t>(22050 * seconds), &b), kPlatSoundOk);
  void* data = nullptr;
  uint32_t size = 0;
  plat_SoundBufferLock(b, &data, &size);
  plat_SoundBufferUnlock(b);
  plat_SoundBufferPlay(b, false);
  return b;
}

uint32_t Status(PlatSoundBuffer* b) {
  uint32_t status = 0;
  plat_SoundBufferGetStatus(b, &status);
  return status;
}

TEST(SoundDeviceTest, CallbackMixesAndOneShotsEnd) {
  plat_UseBackend(kPlatBackendReal);
  if (!plat_SoundOpen()) GTEST_SKIP() << "no audio device";
  EXPECT_GT(plat_SoundOutputRate(), 0);
  PlatSoundBuffer* b = OneShot(0.1);
  for (int i = 0; i < 300 && Status(b) != 0; ++i) usleep(10000);
  EXPECT_EQ(Status(b), 0u);
  plat_SoundBufferRelease(b);
  plat_SoundClose();
  EXPECT_FALSE(plat_SoundIsOpen());
  plat_UseBackend(kPlatBackendTest);
}

// The test names a driver that does not exist, which no look finds either, for the whole of the
// device's open: the looks read the environment.
class NoOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* before = getenv("SDL_AUDIODRIVER");
    if (before) saved_ = before;
    had_ = before != nullptr;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    plat_UseBackend(kPlatBackendReal);
  }
  void TearDown() override {
    plat_TestSoundSdlHoldLooks(false);
    while (plat_SoundIsOpen()) plat_SoundClose();
    plat_TestSoundSdlLookDriver(nullptr);
    plat_UseBackend(kPlatBackendTest);
    if (had_) setenv("SDL_AUDIODRIVER", saved_.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
  }
  // Pumps as the message loop does until the first look is under way (about a second).
  void PumpToFirstLook() {
    for (int i = 0; i < 300 && plat_TestSoundSdlLooks() == 0; ++i) {
      plat_SoundService();
      usleep(10000);
    }
    ASSERT_EQ(plat_TestSoundSdlLooks(), 1);
  }
  std::string saved_;
  bool had_ = false;
};

// Without any output the stand-in keeps the mix going in real time, while a look that takes long
// is under way too; once a look finds an output, the mix goes over to it and the stand-in stops.
TEST_F(NoOutputTest, TheStandInKeepsTimeThroughALookAndHandsOver) {
  plat_TestSoundSdlHoldLooks(true);
  ASSERT_TRUE(plat_SoundOpen());
  EXPECT_TRUE(plat_SoundSilent());
  PumpToFirstLook();

  testing::internal::CaptureStderr();
  std::fprintf(stderr, "said while looking\n");
  PlatSoundBuffer* b = OneShot(0.5);
  usleep(250000);
  EXPECT_EQ(Status(b), kPlatSoundStatusPlaying);  // no faster than an output
  for (int i = 0; i < 300 && Status(b) != 0; ++i) {
    plat_SoundService();
    usleep(10000);
  }
  EXPECT_EQ(Status(b), 0u);
  EXPECT_EQ(plat_TestSoundSdlLooks(), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("said while looking"), std::string::npos);

  // SDL's silent driver stands for a sound server that has come.
  plat_TestSoundSdlLookDriver("dummy");
  testing::internal::CaptureStderr();
  plat_TestSoundSdlHoldLooks(false);
  for (int i = 0; i < 300 && plat_SoundSilent(); ++i) {
    plat_SoundService();
    usleep(10000);
  }
  EXPECT_FALSE(plat_SoundSilent());
  const PlatTestSoundSdlMixed handed = plat_TestSoundSdlMixed();
  usleep(200000);
  const PlatTestSoundSdlMixed later = plat_TestSoundSdlMixed();
  EXPECT_EQ(later.standIn, handed.standIn);
  EXPECT_GT(later.output, handed.output);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Sound output back at"), std::string::npos);
  plat_SoundBufferRelease(b);
}

// A look stuck in a driver (a frozen sound server) holds up neither the close nor a later open.
TEST_F(NoOutputTest, ALookThatNeverEndsHoldsNoClose) {
  plat_TestSoundSdlHoldLooks(true);
  ASSERT_TRUE(plat_SoundOpen());
  PumpToFirstLook();
  plat_SoundClose();
  EXPECT_FALSE(plat_SoundIsOpen());
  plat_TestSoundSdlHoldLooks(false);
  EXPECT_TRUE(plat_SoundOpen());
  EXPECT_TRUE(plat_SoundSilent());
}

}  // namespace
