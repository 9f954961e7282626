// The sound mixer's test back end: buffers, sides, rates, streams and the shared device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plat_backend.h"
#include "platform/plat_sound.h"
#include "platform/plat_window.h"
#include "platform/test/plat_sound.h"
#include "platform/test/plat_time.h"

namespace {

// Builds a PCM wave format (tag 1) whose block alignment and byte rate follow from the other
// fields: two channels of 8 bits give blockAlign 2 and, at 8000 Hz, 16000 bytes a second.
PlatWaveFormat Format(uint16_t channels, uint16_t bits, uint32_t rate) {
  PlatWaveFormat f{};
  f.formatTag = 1;
  f.channels = channels;
  f.bitsPerSample = bits;
  f.samplesPerSec = rate;
  f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_UseBackend(kPlatBackendTest);
    plat_TestSoundReset();
    // At an 8000 Hz output, a buffer recorded at 8000 Hz moves on by one sample for each rendered
    // frame, so the expected values below can be read sample by sample.
    plat_TestSoundSetOutputRate(8000);
    ASSERT_TRUE(plat_SoundOpen());
  }
  void TearDown() override {
    // Buffers made through Make are released here. The device counts its opens (see
    // TheDeviceIsShared), so it is closed as many times as it takes.
    for (PlatSoundBuffer* b : made_) plat_SoundBufferRelease(b);
    while (plat_SoundIsOpen()) plat_SoundClose();
  }
  PlatSoundBuffer* Make(const PlatWaveFormat& f, const std::vector<uint8_t>& bytes) {
    PlatSoundBuffer* b = nullptr;
    EXPECT_EQ(plat_SoundBufferCreate(&f, static_cast<uint32_t>(bytes.size()), &b), kPlatSoundOk);
    void* data = nullptr;
    uint32_t size = 0;
    plat_SoundBufferLock(b, &data, &size);
    std::memcpy(data, bytes.data(), size);
    plat_SoundBufferUnlock(b);
    // Kept so that TearDown releases it.
    made_.push_back(b);
    return b;
  }
  std::vector<int16_t> Render(int32_t frames) {
    // The mix is interleaved stereo: out[2k] is frame k's left side and out[2k+1] its right, so
    // `frames` frames take twice as many samples.
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    EXPECT_TRUE(plat_TestSoundRender(out.data(), frames));
    return out;
  }
  std::vector<PlatSoundBuffer*> made_;
};

TEST_F(MixerTest, EightBitStereoAndSides) {
  // Two frames: left 0xC0 (+0.5), right 0x40 (-0.5).
  PlatSoundBuffer* b = Make(Format(2, 8, 8000), {0xC0, 0x40, 0xC0, 0x40});
  plat_SoundBufferPlay(b, true);
  std::vector<int16_t> out = Render(2);
  // 0xC0 is 64 above the unsigned midpoint 128, which is half of full scale: 16384.
  EXPECT_EQ(out[0], 16384);
  EXPECT_EQ(out[1], -16384);
  // A positive pan takes the left side down, a negative one the right.
  plat_SoundBufferSetPan(b, 2000);
  // A pan of 2000 leaves the left side at a tenth of its level, about 1638, and the right side as
  // it was.
  out = Render(1);
  EXPECT_NEAR(out[0], 16384 * 0.1, 1);
  EXPECT_EQ(out[1], -16384);
  plat_SoundBufferSetPan(b, -10000);
  out = Render(1);
  EXPECT_EQ(out[0], 16384);
  EXPECT_EQ(out[1], 0);
  // Out-of-range values are refused and change nothing.
  EXPECT_EQ(plat_SoundBufferSetPan(b, 10001), kPlatSoundErrInvalidParam);
  EXPECT_EQ(plat_SoundBufferSetVolume(b, 1), kPlatSoundErrInvalidParam);
  EXPECT_EQ(plat_SoundBufferSetFrequency(b, 99), kPlatSoundErrInvalidParam);
  EXPECT_EQ(plat_SoundBufferSetFrequency(b, 100001), kPlatSoundErrInvalidParam);
  int32_t pan = 0, hertz = 0;
  plat_SoundBufferGetPan(b, &pan);
  plat_SoundBufferGetFrequency(b, &hertz);
  EXPECT_EQ(pan, -10000);
  EXPECT_EQ(hertz, 8000);
  // The top of the range, 100000, is itself accepted.
  EXPECT_EQ(plat_SoundBufferSetFrequency(b, 100000), kPlatSoundOk);
}

TEST_F(MixerTest, BuffersSumAndClip) {
  std::vector<uint8_t> loud = {0xFF, 0x7F, 0xFF, 0x7F};  // 32767
  PlatSoundBuffer* a = Make(Format(1, 16, 8000), loud);
  PlatSoundBuffer* b = Make(Format(1, 16, 8000), loud);
  plat_SoundBufferPlay(a, true);
  plat_SoundBufferPlay(b, true);
  // Two full-scale samples sum to 65534, which is clipped to 32767.
  EXPECT_EQ(Render(1)[0], 32767);
  plat_SoundBufferSetVolume(a, -10000);
  plat_SoundBufferSetVolume(b, -10000);
  // At -10000, each buffer adds nothing to the mix.
  EXPECT_EQ(Render(1)[0], 0);
}

TEST_F(MixerTest, PositionStatusAndRefusedFormats) {
  PlatSoundBuffer* b = Make(Format(1, 16, 8000), std::vector<uint8_t>(20, 0));
  uint32_t status = 9, at = 9;
  plat_SoundBufferGetStatus(b, &status);
  // A buffer that has never been played reports status 0.
  EXPECT_EQ(status, 0u);
  plat_SoundBufferPlay(b, false);
  Render(3);
  plat_SoundBufferGetPosition(b, &at);
  // Three frames of 16-bit mono take 6 bytes, so the position counts bytes.
  EXPECT_EQ(at, 6u);
  plat_SoundBufferStop(b);
  Render(3);
  plat_SoundBufferGetPosition(b, &at);
  EXPECT_EQ(at, 6u);  // stop keeps the place
  // 20 equals the buffer's size (10 frames of 2 bytes each), so it lies past the last valid
  // position.
  EXPECT_EQ(plat_SoundBufferSetPosition(b, 20), kPlatSoundErrInvalidParam);
  EXPECT_EQ(plat_SoundBufferSetPosition(b, 4), kPlatSoundOk);
  plat_SoundBufferGetPosition(b, &at);
  EXPECT_EQ(at, 4u);

  PlatSoundBuffer* none = nullptr;
  PlatWaveFormat adpcm = Format(1, 16, 8000);
  adpcm.formatTag = 2;
  // Format tag 2 is not PCM and is refused.
  EXPECT_EQ(plat_SoundBufferCreate(&adpcm, 10, &none), kPlatSoundErrBadFormat);
  adpcm.formatTag = 0xFFFE;
  adpcm.subFormatTag = 1;  // extensible, holding PCM
  EXPECT_EQ(plat_SoundBufferCreate(&adpcm, 10, &none), kPlatSoundOk);
  plat_SoundBufferRelease(none);
  PlatWaveFormat three = Format(3, 16, 8000);
  // Three channels are refused even though the format is PCM.
  EXPECT_EQ(plat_SoundBufferCreate(&three, 12, &none), kPlatSoundErrBadFormat);
  PlatWaveFormat mono = Format(1, 16, 8000);
  EXPECT_EQ(plat_SoundBufferCreate(&mono, 0, &none), kPlatSoundErrInvalidParam);
  // A refused create leaves the out pointer null.
  EXPECT_EQ(none, nullptr);
}

struct Counter {
  int16_t next = 0;
  int16_t last = 0;
};
// Hands out the samples 0, 100, 200, ... while next is below last. Once it runs out it returns
// fewer frames than asked, which ends the stream.
int32_t PullCount(void* context, int16_t* samples, int32_t frames) {
  auto* c = static_cast<Counter*>(context);
  int32_t n = 0;
  while (n < frames && c->next < c->last) samples[n++] = static_cast<int16_t>(100 * c->next++);
  return n;
}

TEST_F(MixerTest, StreamsResampleAndIgnoreTheMasterVolume) {
  Counter c{0, 8};
  PlatSoundStream* s = nullptr;
  ASSERT_EQ(plat_SoundStreamCreate(4000, 1, PullCount, &c, &s), kPlatSoundOk);
  plat_SoundSetMasterVolume(-10000);
  // The master volume at -10000 would silence buffers, yet the stream's samples come through at
  // their own level.
  std::vector<int16_t> out = Render(20);
  // Half the output rate: every second frame lies halfway between two samples.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(out[4 * i], 100 * i) << i;
    EXPECT_EQ(out[4 * i + 2], 100 * i + 50) << i;
  }
  EXPECT_FALSE(plat_SoundStreamActive(s));
  // out[38] is frame 19's left side, reached after the 8 samples are used up: silence.
  EXPECT_EQ(out[38], 0);
  plat_SoundStreamRelease(s);

  Counter d{1, 30000};
  ASSERT_EQ(plat_SoundStreamCreate(8000, 1, PullCount, &d, &s), kPlatSoundOk);
  plat_SoundStreamSetGain(s, 0.5f);
  out = Render(4);
  // Starting from 1, frame 1 carries the sample 200, and half gain makes it 100.
  EXPECT_EQ(out[2], 100);
  // The bound of 30000 is far from reached, so the stream is still active.
  EXPECT_TRUE(plat_SoundStreamActive(s));
  plat_SoundStreamRelease(s);
}

// Always fills every frame asked for, so its stream never ends.
int32_t PullConstant(void*, int16_t* samples, int32_t frames) {
  std::fill(samples, samples + frames, int16_t{4096});
  return frames;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Searching on from at + 1 also counts matches that overlap.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The output goes (a sound server that crashes) and comes back: the message pump looks for it once
// a second, never faster, and the mix fades back in with every voice once.
TEST_F(MixerTest, ALostOutputIsLookedForOnceASecondAndFadesBackIn) {
  plat_TestClockReset();
  std::vector<uint8_t> level(1600);
  // Each little-endian pair 0x00, 0x20 is 8192, and the 1600 bytes make 800 frames.
  for (size_t i = 0; i < level.size(); i += 2) level[i + 1] = 0x20;  // 8192
  PlatSoundBuffer* b = Make(Format(1, 16, 8000), level);
  plat_SoundBufferPlay(b, true);
  PlatSoundStream* s = nullptr;
  ASSERT_EQ(plat_SoundStreamCreate(8000, 1, PullConstant, nullptr, &s), kPlatSoundOk);
  // The buffer's 8192 plus the stream's 4096 give 12288 on frame 3's left side.
  EXPECT_EQ(Render(4)[6], 12288);

  testing::internal::CaptureStderr();
  plat_TestSoundLoseDevice();
  plat_TestSoundSetDeviceAvailable(false);
  // Each step is one 60 Hz frame: 16667 µs on the test clock, about 133 frames of mix at 8000 Hz
  // (8000 / 60), then one pump of the message loop, which is where the looks are made.
  auto frame = [&] {
    plat_TestClockAdvanceMicroseconds(16667);
    Render(133);
    plat_PeekMessage(nullptr, false);
  };
  for (int i = 0; i < 300; ++i) frame();  // five seconds
  EXPECT_GE(plat_TestSoundLookCount(), 4);
  // 300 steps are about five seconds, so at once a second there are 4 or 5 looks.
  EXPECT_LE(plat_TestSoundLookCount(), 5);

  plat_TestSoundSetDeviceAvailable(true);
  const int32_t before = plat_TestSoundLookCount();
  // 70 steps are more than a second, which is enough time for the next look.
  for (int i = 0; i < 70 && plat_TestSoundLookCount() == before; ++i) frame();
  ASSERT_EQ(plat_TestSoundLookCount(), before + 1);
  plat_PeekMessage(nullptr, false);  // the next pump hands the mix to what the look found
  const std::vector<int16_t> out = Render(800);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(said, "Sound output lost"), 1u) << said;
  EXPECT_EQ(Count(said, "Sound output back"), 1u) << said;

  // 50 ms of fade at 8000 Hz: 400 frames from silence to the whole mix, never above it.
  EXPECT_EQ(out[0], 0);
  // Frame 200 is halfway through the fade, so it carries about half of 12288.
  EXPECT_NEAR(out[2 * 200], 6144, 40);
  EXPECT_EQ(out[2 * 400], 12288);
  EXPECT_EQ(out[2 * 799 + 1], 12288);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 12288);
  uint32_t status = 0;
  plat_SoundBufferGetStatus(b, &status);
  // The buffer comes through the loss of the output still playing and looping.
  EXPECT_EQ(status, kPlatSoundStatusPlaying | kPlatSoundStatusLooping);
  for (int i = 0; i < 120; ++i) frame();
  EXPECT_EQ(plat_TestSoundLookCount(), before + 1);  // a playing output is left alone
  plat_SoundStreamRelease(s);
}

TEST_F(MixerTest, TheDeviceIsShared) {
  // SetUp already opened the device, so this second open raises the count, and the first close
  // leaves it open.
  EXPECT_TRUE(plat_SoundOpen());
  plat_SoundClose();
  EXPECT_TRUE(plat_SoundIsOpen());
  plat_SoundClose();
  EXPECT_FALSE(plat_SoundIsOpen());
  PlatSoundBuffer* b = nullptr;
  PlatWaveFormat f = Format(1, 8, 8000);
  // Once the device is closed, buffers cannot be made and rendering fails.
  EXPECT_EQ(plat_SoundBufferCreate(&f, 4, &b), kPlatSoundErrNoDevice);
  std::vector<int16_t> out(2);
  EXPECT_FALSE(plat_TestSoundRender(out.data(), 1));
}

}  // namespace
