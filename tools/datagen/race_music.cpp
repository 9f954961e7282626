#include "tools/datagen/race_music.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/plat_files.h"
#include "platform/plat_music_file.h"
#include "tools/datagen/music_score.h"
#include "tools/datagen/music_voices.h"
#include "tools/datagen/ogg_writer.h"

namespace {

constexpr float kOggQuality = 0.5f;

// The track's mix, before it is levelled.
std::vector<float> Mix(int32_t track) {
  const MusicScore score = RaceScore(track);
  const size_t frames = static_cast<size_t>(score.beats * 60.0 / score.song.bpm * kRaceMusicRate);
  std::vector<float> mix(frames, 0.0f);
  for (const MusicNote& note : score.notes) VoicePlay(mix, kRaceMusicRate, score.song, note);
  mix.resize(frames);
  // The ending's ring fades to nothing from a beat after the last chord.
  const double spb = 60.0 / score.song.bpm, last = (score.blocks.back().firstBar * 4 + 1) * spb;
  for (size_t i = static_cast<size_t>(last * kRaceMusicRate); i < mix.size(); ++i) {
    const double x = std::min(1.0, (static_cast<double>(i) / kRaceMusicRate - last) / (score.beats * spb - last));
    mix[i] *= static_cast<float>((1.0 - x) * (1.0 - x));
  }
  // The master: no offset (a high-pass far below the bass); a gentle compressor that evens the band
  // out (its level follows the peaks, quickly up and slowly down, and passes a third of any rise
  // above its threshold); then the loudest tips rounded a little. Only a little: flattened peaks
  // come back out of the encoder higher than they went in.
  double in = 0, out = 0, top = 1e-9;
  for (float& v : mix) {
    out = v - in + 0.997 * out;
    in = v;
    v = static_cast<float>(out);
    top = std::max(top, std::fabs(out));
  }
  const double threshold = 0.3 * top, up = 1.0 - std::exp(-1.0 / (0.002 * kRaceMusicRate)),
               down = 1.0 - std::exp(-1.0 / (0.2 * kRaceMusicRate));
  double level = 0, squeezed = 1e-9;
  for (float& v : mix) {
    const double a = std::fabs(v);
    level += (a - level) * (a > level ? up : down);
    if (level > threshold) v = static_cast<float>(v * std::pow(level / threshold, -2.0 / 3.0));
    squeezed = std::max(squeezed, static_cast<double>(std::fabs(v)));
  }
  for (float& v : mix) v = static_cast<float>(std::tanh(v / squeezed));
  return mix;
}

std::vector<int16_t> Level(const std::vector<float>& mix, double gain) {
  std::vector<int16_t> samples(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) samples[i] = static_cast<int16_t>(std::lround(mix[i] * gain));
  return samples;
}

// The peak of a track as the game decodes it; 0 when it cannot be read.
int32_t DecodedPeak(const std::string& path) {
  PlatMusicFile* file = plat_MusicFileOpen(path.c_str());
  if (!file) return 0;
  int32_t peak = 0;
  std::vector<int16_t> block(4096 * plat_MusicFileChannels(file));
  for (int32_t n; (n = plat_MusicFileRead(file, block.data(), 4096)) > 0;)
    for (size_t i = 0; i < static_cast<size_t>(n) * plat_MusicFileChannels(file); ++i)
      peak = std::max(peak, std::abs(static_cast<int32_t>(block[i])));
  plat_MusicFileClose(file);
  return peak;
}

// The encoder's losses raise the peak well above the samples' own, by an amount that changes with
// every gain tried: the gain is corrected from the decoded file, and the loudest encoding whose
// peak stays at or under kRaceMusicPeak is kept.
bool WriteTrack(const std::filesystem::path& folder, int32_t track) {
  const std::string path = (folder / RaceMusicName(track)).string();
  const OggSpec spec{kRaceMusicRate, 1, kOggQuality, 0x5241 + track};
  const std::vector<float> mix = Mix(track);
  float top = 1e-9f;
  for (float v : mix) top = std::max(top, std::fabs(v));
  double gain = kRaceMusicPeak * 0.97 / top;
  std::vector<uint8_t> best;
  int32_t bestPeak = 0;
  for (int32_t pass = 0; pass < 6 && bestPeak < kRaceMusicPeak * 0.96; ++pass) {
    const std::vector<uint8_t> bytes = OggBuild(spec, Level(mix, gain));
    const int32_t peak = plat_FileSaveWhole(path.c_str(), bytes.data(), bytes.size()) ? DecodedPeak(path) : 0;
    if (peak == 0) break;
    if (peak <= kRaceMusicPeak && peak > bestPeak) best = bytes, bestPeak = peak;
    gain *= kRaceMusicPeak * (pass < 4 ? 0.985 : 0.9) / peak;
  }
  if (!best.empty() && plat_FileSaveWhole(path.c_str(), best.data(), best.size())) return true;
  std::fprintf(stderr, "datagen: cannot write %s\n", path.c_str());
  return false;
}

// A WAV track wins over an Ogg one of the same number: those of an older tree must go.
void RemoveWavTracks(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.size() == 11 && name.starts_with("track") && name.ends_with(".wav") && std::isdigit(name[5]) &&
        std::isdigit(name[6]))
      std::filesystem::remove(entry.path(), error);
  }
}

}  // namespace

std::string RaceMusicName(int32_t track) {
  char name[32];
  std::snprintf(name, sizeof(name), "track%02d.ogg", track);
  return name;
}

bool RaceMusicWrite(const std::filesystem::path& folder) {
  // Each track is rendered whole by one thread, so the bytes do not depend on how many there are.
  // The threads take the tracks from the last down: the last, the longest, starts first.
  RemoveWavTracks(folder);
  const int32_t threads = static_cast<int32_t>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kRaceSongs));
  std::vector<char> ok(kRaceSongs, 0);
  std::atomic<int32_t> next{kRaceSongs};
  std::vector<std::thread> workers;
  for (int32_t w = 0; w < threads; ++w)
    workers.emplace_back([&]() {
      for (int32_t t; (t = next--) >= 1;) ok[static_cast<size_t>(t - 1)] = WriteTrack(folder, t);
    });
  for (std::thread& worker : workers) worker.join();
  return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}

bool RaceMusicCopy(const std::filesystem::path& from, const std::filesystem::path& folder) {
  RemoveWavTracks(folder);
  bool ok = true;
  for (int32_t t = 1; t <= kRaceSongs; ++t) {
    std::error_code error;
    std::filesystem::copy_file(from / RaceMusicName(t), folder / RaceMusicName(t),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
      std::fprintf(stderr, "datagen: cannot copy %s from %s: %s\n", RaceMusicName(t).c_str(), from.c_str(),
                   error.message().c_str());
      ok = false;
    }
  }
  return ok;
}
