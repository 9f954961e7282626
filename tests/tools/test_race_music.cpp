// The race music: ten songs of race length at one rate and peak, the same bytes on every run; each
// a piece in sections that ends, not a loop; the tree check's hold on how long races have music;
// and trees written by tests copying the build's tracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "platform/plat_music_file.h"
#include "support/sample_race_tracks.h"
#include "support/temp_dir.h"
#include "tools/datagen/game_tree.h"
#include "tools/datagen/music_score.h"
#include "tools/datagen/ogg_writer.h"
#include "tools/datagen/race_music.h"
#include "tools/datagen/tree_music_check.h"

namespace fs = std::filesystem;

namespace {

// A track as the game decodes it (mono).
std::vector<int16_t> Decode(const fs::path& path, uint32_t* rate) {
  std::vector<int16_t> samples;
  PlatMusicFile* file = plat_MusicFileOpen(path.c_str());
  if (!file) return samples;
  *rate = plat_MusicFileRate(file);
  int16_t block[4096];
  for (int32_t n; (n = plat_MusicFileRead(file, block, 4096 / plat_MusicFileChannels(file))) > 0;)
    samples.insert(samples.end(), block, block + n * plat_MusicFileChannels(file));
  plat_MusicFileClose(file);
  return samples;
}

// The level of each stretch of `frames`.
std::vector<double> Levels(const std::vector<int16_t>& s, size_t frames) {
  std::vector<double> levels;
  for (size_t at = 0; at + frames <= s.size(); at += frames) {
    double sum = 0;
    for (size_t i = at; i < at + frames; ++i) sum += static_cast<double>(s[i]) * s[i];
    levels.push_back(std::sqrt(sum / frames));
  }
  return levels;
}

double Correlation(const double* a, const double* b, size_t n) {
  double ma = 0, mb = 0;
  for (size_t i = 0; i < n; ++i) ma += a[i] / n, mb += b[i] / n;
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return ab / std::sqrt(aa * bb + 1e-12);
}

TEST(RaceMusic, TenTracksOfRaceLengthAtOneRateAndPeakTheSameOnEveryRun) {
  TempDir dir;
  ASSERT_TRUE(RaceMusicWrite(dir.path()));
  for (int32_t t = 1; t <= kRaceSongs; ++t) {
    const std::string name = RaceMusicName(t);
    uint32_t rate = 0;
    const std::vector<int16_t> samples = Decode(dir.path() / name, &rate);
    EXPECT_EQ(rate, kRaceMusicRate) << name;
    // The last track is long enough for the last level's race, which hears it alone.
    const double seconds = static_cast<double>(samples.size()) / kRaceMusicRate;
    EXPECT_GE(seconds, t == kRaceSongs ? kRaceMusicLeastSeconds : 210.0) << name;
    EXPECT_LE(seconds, t == kRaceSongs ? 330.0 : 240.0) << name;
    int32_t peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int32_t>(s)));
    EXPECT_LE(peak, kRaceMusicPeak) << name;
    EXPECT_GE(peak, kRaceMusicPeak * 0.95) << name;
    // The build wrote its own in another process, its threads taking the tracks in another order.
    EXPECT_EQ(dir.Contents(name), TempDir::Read(fs::path(kSampleRaceTracks) / name)) << name;
  }
}

TEST(RaceMusic, SongsDifferInKeyAndTempo) {
  std::set<int32_t> keys;
  std::set<double> tempos;
  for (int32_t t = 1; t <= kRaceSongs; ++t) {
    const MusicSong s = RaceSong(t);
    keys.insert(s.tonic % 12);
    tempos.insert(s.bpm);
    EXPECT_GE(s.bpm, 110.0);
    EXPECT_LE(s.bpm, 160.0);
  }
  EXPECT_EQ(keys.size(), static_cast<size_t>(kRaceSongs));
  EXPECT_EQ(tempos.size(), static_cast<size_t>(kRaceSongs));
}

// The strength of each of the twelve pitch classes (C4 .. B6 summed over octaves, Goertzel filters)
// in the eight seconds from `at`: the chords and tunes being played there.
std::vector<double> PitchProfile(const std::vector<int16_t>& s, size_t at) {
  std::vector<double> profile(12, 0.0);
  for (int32_t key = 60; key < 96; ++key) {
    const double w = 2.0 * std::numbers::pi * 440.0 * std::pow(2.0, (key - 69) / 12.0) / kRaceMusicRate, k = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = at; i < at + 8 * kRaceMusicRate; ++i) {
      const double s0 = s[i] + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    profile[static_cast<size_t>(key % 12)] += std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2));
  }
  return profile;
}

// Sections, not a bar over and over, the long last track's too: a minute on, other notes sound all
// the way to the end; the level of whole sections changes (the breakdown drops the drums); and the
// last chord dies away rather than being cut.
TEST(RaceMusic, ATrackIsSectionsThatEnd) {
  for (int32_t t : {1, 7, kRaceSongs}) {
    uint32_t rate = 0;
    const std::vector<int16_t> samples = Decode(fs::path(kSampleRaceTracks) / RaceMusicName(t), &rate);
    ASSERT_GT(samples.size(), 210u * kRaceMusicRate);
    double least = 1;
    for (size_t seconds = 10; (seconds + 68) * kRaceMusicRate < samples.size(); seconds += 30) {
      const std::vector<double> now = PitchProfile(samples, seconds * kRaceMusicRate),
                                later = PitchProfile(samples, (seconds + 60) * kRaceMusicRate);
      least = std::min(least, Correlation(now.data(), later.data(), 12));
    }
    EXPECT_LT(least, 0.8) << "track " << t;
    std::vector<double> coarse = Levels(samples, kRaceMusicRate * 6);
    coarse.pop_back();  // the ending
    EXPECT_GT(*std::max_element(coarse.begin(), coarse.end()), 1.6 * *std::min_element(coarse.begin(), coarse.end()))
        << "track " << t;
    const std::vector<double> tail(Levels({samples.end() - kRaceMusicRate / 4, samples.end()}, kRaceMusicRate / 4));
    EXPECT_LT(tail[0], 0.02 * coarse[coarse.size() / 2]) << "track " << t;
  }
}

// The whole tree's check reads the tracks back: a last track cut short leaves level 9, which plays
// it alone, with too little music.
TEST(RaceMusic, TreeCheckRefusesALastTrackCutShort) {
  TempDir dir;
  const TreeOutput tree = DatagenWriteTreeFiles(dir.str(), kSampleRaceTracks);
  ASSERT_TRUE(tree.ok);
  EXPECT_TRUE(TreeCheck(tree));
  OggSpec spec{kRaceMusicRate, 1, 0.3f, 1};
  ASSERT_TRUE(OggWriteFile((dir.path() / "data/cdaudio/track10.ogg").string(), spec,
                           std::vector<int16_t>(kRaceMusicRate * 250, 100)));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(TreeCheck(tree));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "datagen check: the race music of level 9 (victoria) lasts 250.0 s, less than 300 s\n");
}

// A tree written over an older one: the tracks are copied and its WAV tracks, which would win over
// them, are gone.
TEST(RaceMusic, CopiesTheTracksOverAnOlderTree) {
  TempDir dir;
  dir.Write("track03.WAV", "an 8-second loop");
  ASSERT_TRUE(RaceMusicCopy(kSampleRaceTracks, dir.path()));
  for (int32_t t = 1; t <= kRaceSongs; ++t)
    EXPECT_EQ(dir.Contents(RaceMusicName(t)), TempDir::Read(fs::path(kSampleRaceTracks) / RaceMusicName(t)));
  EXPECT_FALSE(dir.Exists("track03.WAV"));
  EXPECT_FALSE(RaceMusicCopy(dir.path() / "nowhere", dir.path()));
}

}  // namespace
