// The sound device with no output to be found, as a player without a sound server meets it: how
// long the message pump's sound service holds the main thread in a frame while the device looks for
// an output about once a second, and how closely the mix keeps the output's time meanwhile. SDL's
// PulseAudio driver is started for every look and finds no server: its socket names a file that is
// not there, and libpulse may not start a server of its own.
//   longest_ms, mean_ms   the main thread's time in one call of the service, over 25 s at 60 Hz
//   mixed_per_second      frames the mix consumed a second of wall time; rate: the output's rate
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/plat_internal.h"
#include "platform/plat_sound.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRun = std::chrono::seconds(25);
constexpr auto kFrame = std::chrono::microseconds(16667);

std::atomic<int64_t> gPulled{0};

// A silent stream at the output's rate, never ending: what it is asked for is what the mix consumed.
int32_t PullSilence(void*, int16_t* samples, int32_t frames) {
  std::fill_n(samples, frames, int16_t{0});
  gPulled += frames;
  return frames;
}

void BM_SoundServiceWithoutOutput(benchmark::State& state) {
  char folder[] = "/tmp/bench_sound_look.XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string config = std::string(folder) + "/client.conf";
  if (FILE* f = std::fopen(config.c_str(), "w")) {
    std::fputs("autospawn = no\n", f);
    std::fclose(f);
  }
  setenv("PULSE_CLIENTCONFIG", config.c_str(), 1);
  setenv("PULSE_SERVER", ("unix:" + std::string(folder) + "/no-server").c_str(), 1);
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);

  if (!plat_SoundOpen()) {
    state.SkipWithError("the sound device did not open");
  } else if (!plat_SoundSilent()) {
    state.SkipWithError("an output opened: the run needs a machine where none can");
  } else {
    PlatSoundStream* stream = nullptr;
    plat_SoundStreamCreate(plat_SoundOutputRate(), 1, PullSilence, nullptr, &stream);
    for (auto _ : state) {
      double longest = 0.0, total = 0.0;
      int64_t calls = 0;
      const int64_t pulledBefore = gPulled;
      const Clock::time_point start = Clock::now();
      Clock::time_point next = start;
      while (next - start < kRun) {
        const Clock::time_point before = Clock::now();
        plat_SoundService();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
        longest = std::max(longest, ms);
        total += ms;
        ++calls;
        next += kFrame;
        std::this_thread::sleep_until(next);
      }
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      state.SetIterationTime(total / calls / 1000.0);
      state.counters["longest_ms"] = longest;
      state.counters["mean_ms"] = total / calls;
      state.counters["mixed_per_second"] = static_cast<double>(gPulled - pulledBefore) / seconds;
      state.counters["rate"] = plat_SoundOutputRate();
    }
    plat_SoundStreamRelease(stream);
  }
  plat_SoundClose();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SoundServiceWithoutOutput)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
