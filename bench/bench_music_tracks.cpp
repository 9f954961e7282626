// The music disc's tracks as the CD stand-in reads them on the sound mixer's thread: opening a
// race-length Ogg Vorbis track (which happens inside the mixer's pull when one track ends and the
// next begins) and decoding one pull's block, against the 1024-frame WAV block. The mixer's device
// asks for 1024 frames at 44100 Hz, so each of its calls has 23 ms to spare in all.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/plat_music_file.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/ogg_writer.h"
#include "tools/datagen/wav_writer.h"

namespace {

constexpr uint32_t kRate = 22050;
constexpr int32_t kSeconds = 210;
constexpr int32_t kBlockFrames = 1024;

// Chords over a pulse and noise, so the encoder has about as much to keep as in music.
std::vector<int16_t> RaceLengthStereo() {
  const size_t frames = static_cast<size_t>(kRate) * kSeconds;
  std::vector<int16_t> samples(frames * 2);
  uint32_t seed = 7;
  for (size_t i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double t = static_cast<double>(i) / kRate;
    const double chord = std::sin(2 * std::numbers::pi * 220.0 * t) + std::sin(2 * std::numbers::pi * 277.2 * t) + std::sin(2 * std::numbers::pi * 329.6 * t);
    const double pulse = std::sin(2 * std::numbers::pi * 55.0 * t) * std::exp(-8.0 * std::fmod(t, 0.5));
    const double noise = static_cast<double>(seed >> 16) / 32768.0 - 1.0;
    samples[2 * i] = static_cast<int16_t>(3000 * chord + 6000 * pulse + 1500 * noise);
    samples[2 * i + 1] = static_cast<int16_t>(3000 * chord - 6000 * pulse + 1500 * noise);
  }
  return samples;
}

struct Tracks {
  TempDir dir;
  std::string ogg = (dir.path() / "track01.ogg").string();
  std::string wav = (dir.path() / "track02.wav").string();
  Tracks() {
    const std::vector<int16_t> samples = RaceLengthStereo();
    OggWriteFile(ogg, OggSpec{kRate, 2, 0.2f, 1}, samples);
    WavWriteFile(wav, WavSpec{kRate, 2, 16}, std::vector<int16_t>(samples.begin(), samples.begin() + kRate * 20));
  }
};

Tracks& SharedTracks() {
  static Tracks tracks;
  return tracks;
}

void OpenTrack(benchmark::State& run, bool vorbis) {
  const std::string& path = vorbis ? SharedTracks().ogg : SharedTracks().wav;
  std::vector<int16_t> block(2 * kBlockFrames);
  for (auto _ : run) {
    PlatMusicFile* file = plat_MusicFileOpen(path.c_str());
    benchmark::DoNotOptimize(plat_MusicFileRead(file, block.data(), kBlockFrames));
    plat_MusicFileClose(file);
  }
}

void ReadBlocks(benchmark::State& run, bool vorbis) {
  const std::string& path = vorbis ? SharedTracks().ogg : SharedTracks().wav;
  std::vector<int16_t> block(2 * kBlockFrames);
  PlatMusicFile* file = plat_MusicFileOpen(path.c_str());
  for (auto _ : run) {
    if (plat_MusicFileRead(file, block.data(), kBlockFrames) < kBlockFrames) {
      run.PauseTiming();
      plat_MusicFileClose(file);
      file = plat_MusicFileOpen(path.c_str());
      run.ResumeTiming();
    }
  }
  plat_MusicFileClose(file);
}

}  // namespace

// Opening a track and decoding its first block: the stall of a change of track.
BENCHMARK_CAPTURE(OpenTrack, vorbis, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OpenTrack, wav, false)->Unit(benchmark::kMicrosecond);
// One pull's block in the middle of a track.
BENCHMARK_CAPTURE(ReadBlocks, vorbis, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadBlocks, wav, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
