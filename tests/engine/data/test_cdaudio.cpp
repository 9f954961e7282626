// CD audio on a folder of track files: opening, volume lines, playing tracks through the mixer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/cdaudio.h"
#include "platform/plat_backend.h"
#include "platform/plat_cdaudio.h"
#include "platform/plat_files.h"
#include "platform/plat_music_file.h"
#include "platform/plat_sound.h"
#include "platform/test/plat_cdaudio.h"
#include "platform/test/plat_sound.h"
#include "tools/datagen/ogg_writer.h"
#include "tools/datagen/wav_writer.h"

namespace {

// Each WAV track is this many frames long, so in the rendered output one track gives way to the
// next at multiples of it.
constexpr int32_t kTrackFrames = 100;

// Each test gets a fresh folder of three WAV tracks and freshly reset sound and CD test back ends,
// so the counts in Log() start at zero in every test.
class CdAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_UseBackend(kPlatBackendTest);
    plat_TestSoundReset();
    plat_TestSoundSetOutputRate(22050);
    plat_TestCdReset();
    // The folder name joins the process id and the test's name, so runs of the binary side by side
    // and different tests never share tracks.
    folder_ = std::filesystem::temp_directory_path() /
              ("vh_cd_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    // Track t holds the constant level 1000 t, so what is heard tells the track.
    for (int t = 1; t <= 3; ++t) {
      char name[16];
      // The width of two digits gives track01.wav to track03.wav; the 16-byte buffer holds those
      // 11 characters and the terminator.
      std::snprintf(name, sizeof(name), "track%02d.wav", t);
      // Track 1 holds 1000, track 2 holds 2000 and track 3 holds 3000 in every frame.
      WavWriteFile((folder_ / name).string(), WavSpec{}, std::vector<int16_t>(kTrackFrames, static_cast<int16_t>(1000 * t)));
    }
    plat_CdSetTrackFolder(folder_.c_str());
    plat_SoundOpen();  // the test's own hold on the output, so rendering works throughout
  }
  // The module is closed here even when a test left it open, and the folder goes back to its
  // default (as DefaultFolderIsInTheProgramFolder reads it) before the files are removed.
  void TearDown() override {
    CdAudioClose();
    plat_SoundClose();
    plat_CdSetTrackFolder(nullptr);
    std::filesystem::remove_all(folder_);
  }
  // The render is interleaved stereo, two samples a frame; only the even indices (the first
  // channel) are kept. A failed render is reported but still gives a zero-filled vector.
  std::vector<int16_t> Left(int32_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    EXPECT_TRUE(plat_TestSoundRender(out.data(), frames));
    std::vector<int16_t> left(frames);
    for (int32_t i = 0; i < frames; ++i) left[i] = out[2 * i];
    return left;
  }
  // Counts of the CD back end's calls (opens, closes, time formats, aux and mixer sets) and the
  // last values passed, since the last plat_TestCdReset.
  const PlatCdTestLog& Log() { return *plat_TestCdLog(); }
  // A tone of the given length and amplitude (22050 Hz, mono), with as much noise as asked (which
  // makes the file longer: a pure tone takes few pages), as Ogg Vorbis bytes.
  static std::vector<uint8_t> ToneOgg(int32_t frames, double amplitude, int32_t noise = 0) {
    // The sine steps 0.0627 radians a frame. The noise comes from a linear congruential generator
    // seeded with 1, so the same arguments always give the same bytes. (seed >> 16) % (2 noise +
    // 1) lies in 0 to 2 noise, so n lies in -noise to noise: with noise 3000, from -3000 to 3000.
    std::vector<int16_t> tone(static_cast<size_t>(frames));
    uint32_t seed = 1;
    for (int32_t i = 0; i < frames; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const int32_t n = noise > 0 ? static_cast<int32_t>(seed >> 16) % (2 * noise + 1) - noise : 0;
      tone[i] = static_cast<int16_t>(amplitude * std::sin(i * 0.0627) + n);
    }
    return OggBuild(OggSpec{22050, 1, 0.4f, 7}, tone);
  }
  void WriteBytes(const char* name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(plat_FileSaveWhole((folder_ / name).c_str(), bytes.data(), bytes.size()));
  }
  // Root-mean-square of [from, to); `to` must exceed `from`. For a sine of amplitude A it is about
  // A divided by the square root of 2.
  static double Rms(const std::vector<int16_t>& heard, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(heard[i]) * heard[i];
    return std::sqrt(sum / static_cast<double>(to - from));
  }
  std::filesystem::path folder_;
};

TEST_F(CdAudioTest, OpenReadsTheTracksAndSetsTheVolumeOnce) {
  EXPECT_EQ(CdAudioOpen(0, 0), 0);
  EXPECT_TRUE(CdAudioIsOpen());
  EXPECT_EQ(CdAudioTrackCount(), 3u);
  // Open makes two time-format calls; OpenFailuresAreReported shows that only the second one's
  // failure counts.
  EXPECT_EQ(Log().timeFormats, 2);
  // The first volume always reaches the line, also 0.
  EXPECT_EQ(Log().auxSets, 1);
  EXPECT_EQ(Log().lastAuxVolume, 0u);
  // A second open changes nothing.
  EXPECT_EQ(CdAudioOpen(200, 0), 0);
  EXPECT_EQ(Log().opens, 1);
  EXPECT_EQ(Log().auxSets, 1);
}

// 300 clamps to 255, and 255 is shifted into the high byte (0xFF00) of both 16-bit halves. 255 and
// 1000 both clamp to the value already set, so neither reaches the line. 1 gives 0x0100 in each
// half, and -4 clamps to 0. Those are the two extra sets. Once closed, the call still returns 0
// but sets nothing.
TEST_F(CdAudioTest, VolumeClampsAndSkipsRepeats) {
  ASSERT_EQ(CdAudioOpen(10, 0), 0);
  EXPECT_EQ(CdAudioSetVolume(300), 0);
  EXPECT_EQ(Log().lastAuxVolume, 0xFF00FF00u);
  int32_t calls = Log().auxSets;
  CdAudioSetVolume(255);
  CdAudioSetVolume(1000);
  EXPECT_EQ(Log().auxSets, calls);
  CdAudioSetVolume(1);
  EXPECT_EQ(Log().lastAuxVolume, 0x01000100u);
  CdAudioSetVolume(-4);
  EXPECT_EQ(Log().lastAuxVolume, 0u);
  EXPECT_EQ(Log().auxSets, calls + 2);
  CdAudioClose();
  EXPECT_EQ(CdAudioSetVolume(50), 0);
  EXPECT_EQ(Log().auxSets, calls + 2);
}

// Without an aux line, the mixer is opened with the callback value passed through, and the volume
// is scaled onto the mixer's range: 128 x 65535 / 255 = 32896.
TEST_F(CdAudioTest, MixerLineWhenThereIsNoAuxLine) {
  plat_TestCdSetAuxPresent(false);
  ASSERT_EQ(CdAudioOpen(128, 0x1234), 0);
  EXPECT_EQ(Log().mixerOpens, 1);
  EXPECT_EQ(Log().lastMixerCallback, 0x1234u);
  EXPECT_EQ(Log().lastMixerValue, 32896u);  // 128 x 65535 / 255
  EXPECT_EQ(Log().auxSets, 0);
  CdAudioClose();
  EXPECT_EQ(Log().mixerCloses, 1);

  // With a range of 100 to 355, volume 255 gives the top of the range and volume 0 gives the
  // bottom.
  plat_TestCdSetMixerRange(100, 355);
  ASSERT_EQ(CdAudioOpen(255, 0), 0);
  EXPECT_EQ(Log().lastMixerValue, 355u);
  CdAudioSetVolume(0);
  EXPECT_EQ(Log().lastMixerValue, 100u);
}

TEST_F(CdAudioTest, OpenFailuresAreReported) {
  // The back end's open error is returned as it stands, and the module stays closed.
  plat_TestCdFailOpen(kPlatCdErrCannotOpen);
  EXPECT_EQ(CdAudioOpen(10, 0), kPlatCdErrCannotOpen);
  EXPECT_FALSE(CdAudioIsOpen());
  plat_TestCdFailOpen(0);
  // The second time-format call fails: the device is closed again and the failure comes back.
  plat_TestCdFailTimeFormat(2, 262);
  EXPECT_EQ(CdAudioOpen(10, 0), 262);
  EXPECT_FALSE(CdAudioIsOpen());
  EXPECT_EQ(Log().closes, 1);
  // While closed, PlayTrack returns 0 but starts nothing.
  EXPECT_EQ(CdAudioPlayTrack(1), 0);
  EXPECT_FALSE(CdAudioIsPlaying());
  // The first one failing does not matter.
  plat_TestCdFailTimeFormat(1, 262);
  EXPECT_EQ(CdAudioOpen(10, 0), 0);
  EXPECT_TRUE(CdAudioIsOpen());
}

// A play runs from the asked track through the last one: with track 2, it plays 2 and then 3.
TEST_F(CdAudioTest, PlaysFromTheTrackToTheEndOfTheLast) {
  ASSERT_EQ(CdAudioOpen(255, 0), 0);
  EXPECT_EQ(CdAudioPlayTrack(2), 0);
  EXPECT_TRUE(CdAudioIsPlaying());
  EXPECT_EQ(Log().lastPlayFirst, 2u);
  EXPECT_EQ(Log().lastPlayLast, 3u);
  EXPECT_EQ(plat_CdPlayingTrack(), 2u);
  // Volume 255 becomes 0xFF00, so the gain is 65280 / 65535, about 0.9961: track 2 is heard at
  // about 1992.2 and track 3 at about 2988.3.
  const float gain = static_cast<float>(0xFF00) / 0xFFFF;
  std::vector<int16_t> heard = Left(2 * kTrackFrames + 20);
  for (int i = 0; i < kTrackFrames; ++i) ASSERT_NEAR(heard[i], 2000 * gain, 1) << i;
  for (int i = kTrackFrames; i < 2 * kTrackFrames; ++i) ASSERT_NEAR(heard[i], 3000 * gain, 1) << i;
  // The two frames right after the last track are left unchecked, and silence is required from
  // there on.
  for (int i = 2 * kTrackFrames + 2; i < 2 * kTrackFrames + 20; ++i) ASSERT_EQ(heard[i], 0) << i;
  EXPECT_EQ(plat_CdPlayingTrack(), 0u);
  // The module's own flag only changes through its calls.
  EXPECT_TRUE(CdAudioIsPlaying());

  // The last track plays to its end.
  EXPECT_EQ(CdAudioPlayTrack(3), 0);
  heard = Left(kTrackFrames);
  for (int i = 0; i < kTrackFrames; ++i) ASSERT_NEAR(heard[i], 3000 * gain, 1) << i;

  // A track the disc does not have starts nothing.
  EXPECT_EQ(CdAudioPlayTrack(4), kPlatCdErrOutOfRange);
  EXPECT_FALSE(CdAudioIsPlaying());
  EXPECT_EQ(CdAudioPlayTrack(0), kPlatCdErrOutOfRange);
}

TEST_F(CdAudioTest, VolumeIsTheMusicGainAndStopSilences) {
  // Volume 128 becomes 0x8000, a gain of about 0.5, so track 1 is heard at about 500. Frame 5 is
  // read to stay clear of the start.
  ASSERT_EQ(CdAudioOpen(128, 0), 0);
  CdAudioPlayTrack(1);
  const float gain = static_cast<float>(0x8000) / 0xFFFF;
  std::vector<int16_t> heard = Left(10);
  EXPECT_NEAR(heard[5], 1000 * gain, 1);
  CdAudioSetVolume(0);
  heard = Left(10);
  EXPECT_EQ(heard[5], 0);
  CdAudioSetVolume(255);
  // The effects' master volume leaves the music alone.
  plat_SoundSetMasterVolume(-10000);
  heard = Left(10);
  EXPECT_NEAR(heard[5], 1000.0f * 0xFF00 / 0xFFFF, 1);
  EXPECT_EQ(CdAudioStop(), 0);
  EXPECT_FALSE(CdAudioIsPlaying());
  heard = Left(10);
  EXPECT_EQ(heard[5], 0);
}

// A missing folder still opens, with no tracks, and every play returns kPlatCdErrNoMedia.
TEST_F(CdAudioTest, MissingFolderIsNoMedia) {
  plat_CdSetTrackFolder((folder_ / "none").c_str());
  ASSERT_EQ(CdAudioOpen(100, 0), 0);
  EXPECT_EQ(CdAudioTrackCount(), 0u);
  EXPECT_EQ(CdAudioPlayTrack(1), kPlatCdErrNoMedia);
  EXPECT_FALSE(CdAudioIsPlaying());
}

// Tracks are counted up from 1 to the first missing number, so track03.wav after the gap is not
// counted.
TEST_F(CdAudioTest, GapEndsTheDisc) {
  std::filesystem::remove(folder_ / "track02.wav");
  ASSERT_EQ(CdAudioOpen(100, 0), 0);
  EXPECT_EQ(CdAudioTrackCount(), 1u);
}

// Closing before any open returns 0 and makes no device close; a second close after the real one
// makes none either.
TEST_F(CdAudioTest, CloseIsSafeTwiceAndSilences) {
  EXPECT_EQ(CdAudioClose(), 0);
  ASSERT_EQ(CdAudioOpen(255, 0), 0);
  CdAudioPlayTrack(1);
  EXPECT_EQ(CdAudioClose(), 0);
  EXPECT_FALSE(CdAudioIsOpen());
  EXPECT_FALSE(CdAudioIsPlaying());
  EXPECT_EQ(Log().closes, 1);
  EXPECT_EQ(CdAudioClose(), 0);
  EXPECT_EQ(Log().closes, 1);
  EXPECT_EQ(Left(10)[5], 0);
}

TEST_F(CdAudioTest, DefaultFolderIsInTheProgramFolder) {
  plat_CdSetTrackFolder(nullptr);
  EXPECT_EQ(plat_CdTrackFolder(), plat_ProgramFolder() + "/data/cdaudio");
  plat_CdSetTrackFolder("/somewhere/else");
  EXPECT_EQ(plat_CdTrackFolder(), "/somewhere/else");
}

TEST_F(CdAudioTest, OggVorbisTracksPlayInTurnWithWavOnes) {
  constexpr int32_t kToneFrames = 11025;
  std::filesystem::remove(folder_ / "track02.wav");
  WriteBytes("track02.ogg", ToneOgg(kToneFrames, 8000.0));
  // Where both kinds stand for one track, the WAV plays.
  WriteBytes("track03.OGG", ToneOgg(kToneFrames, 20000.0));
  // With track02.wav removed, the track path for 2 resolves to the Ogg file, whose header is read
  // straight through the music file layer.
  PlatMusicFile* file = plat_MusicFileOpen(plat_CdTrackPath(folder_.string(), 2).c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(plat_MusicFileRate(file), 22050u);
  EXPECT_EQ(plat_MusicFileChannels(file), 1u);
  EXPECT_EQ(plat_MusicFileFrames(file), static_cast<uint64_t>(kToneFrames));
  plat_MusicFileClose(file);

  ASSERT_EQ(CdAudioOpen(255, 0), 0);
  EXPECT_EQ(CdAudioTrackCount(), 3u);
  ASSERT_EQ(CdAudioPlayTrack(2), 0);
  const double gain = static_cast<double>(0xFF00) / 0xFFFF;
  const std::vector<int16_t> heard = Left(kToneFrames + kTrackFrames + 10);
  // The first and last 1000 frames are skipped. The expected RMS is 8000 / sqrt(2) x 0.9961, about
  // 5635, within 300.
  EXPECT_NEAR(Rms(heard, 1000, kToneFrames - 1000), 8000.0 / std::sqrt(2.0) * gain, 300.0);
  for (int32_t i = kToneFrames + 2; i < kToneFrames + kTrackFrames; ++i) ASSERT_NEAR(heard[i], 3000 * gain, 1) << i;
}

TEST_F(CdAudioTest, ATrackThatFailsEndsThereAndPlayGoesOnWithTheNext) {
  const double gain = static_cast<double>(0xFF00) / 0xFFFF;
  // Not a track at all: passed over, at the start of a play too.
  std::filesystem::remove(folder_ / "track02.wav");
  WriteBytes("track02.ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0});
  ASSERT_EQ(CdAudioOpen(255, 0), 0);
  ASSERT_EQ(CdAudioPlayTrack(2), 0);
  EXPECT_EQ(plat_CdPlayingTrack(), 3u);
  std::vector<int16_t> heard = Left(kTrackFrames);
  EXPECT_NEAR(heard[5], 3000 * gain, 1);
  ASSERT_EQ(CdAudioPlayTrack(1), 0);
  heard = Left(2 * kTrackFrames);
  EXPECT_NEAR(heard[kTrackFrames - 5], 1000 * gain, 1);
  EXPECT_NEAR(heard[kTrackFrames + 5], 3000 * gain, 1);

  // Cut off part-way: what is there plays, then the next track.
  constexpr int32_t kLongFrames = 5 * 22050;
  // The noise makes the file span many pages, so cutting its bytes to three quarters leaves a
  // playable head followed by a broken tail.
  std::vector<uint8_t> cut = ToneOgg(kLongFrames, 8000.0, 3000);
  cut.resize(cut.size() * 3 / 4);
  WriteBytes("track02.ogg", cut);
  ASSERT_EQ(CdAudioPlayTrack(2), 0);
  heard = Left(kLongFrames);
  // The start of track 3 is found as 98 frames in a row at round(2988.3) = 2988. It must come
  // after a quarter of the tone (27562 frames), with loud tone before it.
  const auto third =
      std::search_n(heard.begin(), heard.end(), kTrackFrames - 2, static_cast<int16_t>(std::lround(3000 * gain)));
  ASSERT_NE(third, heard.end());
  const size_t cutAt = static_cast<size_t>(third - heard.begin());
  EXPECT_GT(cutAt, static_cast<size_t>(kLongFrames / 4));
  EXPECT_GT(Rms(heard, 1000, cutAt - 1000), 4000.0);

  // A track of another rate than the first one's cannot go on through the same stream.
  std::filesystem::remove(folder_ / "track02.ogg");
  // An 11025 Hz track after the 22050 Hz first track is passed over, so track 3 follows track 1 at
  // frame 100.
  WavWriteFile((folder_ / "track02.wav").string(), WavSpec{11025, 1, 16}, std::vector<int16_t>(kTrackFrames, 500));
  ASSERT_EQ(CdAudioPlayTrack(1), 0);
  heard = Left(2 * kTrackFrames);
  EXPECT_NEAR(heard[kTrackFrames + 5], 3000 * gain, 1);
}

}  // namespace
