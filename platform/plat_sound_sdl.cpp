// The sound mixer's real device: SDL's audio output, mixing on SDL's audio callback, and the silent
// stand-in (plat_sound_stand_in.h) in its place while there is none.
//
// Looking for an output stops SDL's audio driver and starts it again, which takes up to a tenth of
// a second, and for ever on a sound server that is frozen. So once the device is open, a thread of
// its own, the looker, makes every SDL audio call but one: the main thread's check that the output
// it plays on still plays, made only while no look is under way. The looker does not go through
// SDL's subsystem start and stop, which count for the whole of SDL and are not safe beside the main
// thread's; it starts and stops the audio driver alone.
#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/plat_sound_device.h"
#include "platform/plat_sound_stand_in.h"
#include "platform/test/plat_sound.h"

namespace {

constexpr int32_t kWantedRate = 44100;
// The longest the close waits for the looker to let the driver go: past it, a driver stuck on a
// frozen sound server is left to the process's end rather than holding the program's.
constexpr auto kCloseWait = std::chrono::seconds(1);

// Who consumes the mix: one at a time, changed only with gMix held.
enum class Feeder { kNone, kOutput, kStandIn };

// The mixer's lock: held by whoever mixes, and by the main thread while it changes the mixer.
std::mutex gMix;
Feeder gFeeder = Feeder::kNone;
PlatTestSoundSdlMixed gMixed;  // frames each feeder mixed since the open

// The main thread's.
SDL_AudioDeviceID gOutput = 0;  // the output the mix plays on, or waits to play on; 0: the stand-in
int32_t gRate = kWantedRate;    // the rate of that output, or the stand-in's
bool gAskedFor = false;         // the person named SDL's silent or file driver: nothing to look for

struct Looker {
  std::mutex mutex;
  std::condition_variable wake;  // the looker waits for work, the close for the looker's end
  std::thread thread;
  bool asked = false;             // a look asked for or under way
  bool end = false;               // the close asks the looker to let everything go
  bool ended = true;              // no looker runs
  SDL_AudioDeviceID close = 0;    // an output the looker is to close: the one that was lost
  SDL_AudioDeviceID found = 0;    // what a look found, running on silence until it is taken
  int32_t foundRate = 0;
  int32_t looks = 0;              // looks started since the open
  bool hold = false;              // tests: a look waits before it calls SDL
  std::string driver;             // tests: the driver a look asks for, empty for the person's choice
};
Looker gLooker;

void Callback(void*, Uint8* stream, int length) {
  std::lock_guard lock(gMix);
  if (gFeeder != Feeder::kOutput) {
    std::memset(stream, 0, static_cast<size_t>(length));
    return;
  }
  plat_SoundMix(reinterpret_cast<int16_t*>(stream), length / 4);
  gMixed.output += static_cast<uint64_t>(length / 4);
}

void StandInFeed(int32_t frames) {
  static std::vector<int16_t> discarded;
  discarded.resize(static_cast<size_t>(frames) * 2);
  std::lock_guard lock(gMix);
  if (gFeeder != Feeder::kStandIn) return;
  plat_SoundMix(discarded.data(), frames);
  gMixed.standIn += static_cast<uint64_t>(frames);
}

void SetFeeder(Feeder feeder) {
  std::lock_guard lock(gMix);
  gFeeder = feeder;
}

// SDL's audio driver started on the driver named (null: the one the person chose, else the first
// that starts) and an output on it, running on silence; 0 with the driver stopped when there is none.
SDL_AudioDeviceID OpenRunning(const char* driver, int32_t* rate) {
  if (SDL_AudioInit(driver) != 0) return 0;
  SDL_AudioSpec want{};
  want.freq = kWantedRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kPlatSoundBlockFrames;
  want.callback = Callback;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    SDL_AudioQuit();
    return 0;
  }
  *rate = have.freq;
  SDL_PauseAudioDevice(device, 0);
  return device;
}

bool AskedForQuietDriver() {
  const char* driver = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  return driver && (std::strstr(driver, "dummy") || std::strstr(driver, "disk"));
}

// ---- the looker ---------------------------------------------------------------------------------

void Ignore(const char*, int, const char*, int, const char*, va_list) {}

// Sound libraries say on standard error why an output would not open: ALSA's "cannot find card" is
// eight lines. The start-up's try says it once; the looker's, a try every second, would repeat it
// for as long as the output is missing. ALSA takes a handler of its own for each thread, so the
// looker quiets ALSA for itself alone: standard error belongs to the whole program and stays open.
void QuietSoundLibraryHere() {
  // Kept loaded for the process's life, since the thread's handler lives in it.
  static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, va_list);
  using SetHandler = Handler (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_local"));
  if (set) set(Ignore);
}

// The driver is up (started, with an output on it) whenever the looker has one to close.
void LookerMain(bool driverUp) {
  QuietSoundLibraryHere();
  std::unique_lock lock(gLooker.mutex);
  for (;;) {
    gLooker.wake.wait(lock, [] { return gLooker.asked || gLooker.end; });
    // Tests: a look held here stands for one stuck in a driver, which not even the close ends.
    if (!gLooker.end) gLooker.wake.wait(lock, [] { return !gLooker.hold; });
    const bool ending = gLooker.end;
    const SDL_AudioDeviceID lost = std::exchange(gLooker.close, 0);
    const SDL_AudioDeviceID unclaimed = ending ? std::exchange(gLooker.found, 0) : 0;
    const std::string driver = gLooker.driver;
    lock.unlock();
    if (lost) SDL_CloseAudioDevice(lost);
    if (unclaimed) SDL_CloseAudioDevice(unclaimed);
    if (driverUp) SDL_AudioQuit();
    int32_t rate = 0;
    const SDL_AudioDeviceID device = ending ? 0 : OpenRunning(driver.empty() ? nullptr : driver.c_str(), &rate);
    driverUp = device != 0;
    lock.lock();
    if (ending) {
      gLooker.ended = true;
      gLooker.wake.notify_all();
      return;
    }
    gLooker.found = device;
    gLooker.foundRate = rate;
    gLooker.asked = false;
  }
}

// A looker abandoned by an earlier close may still be in SDL: the open waits for it to end.
void WaitForEarlierLooker() {
  std::unique_lock lock(gLooker.mutex);
  gLooker.wake.wait(lock, [] { return gLooker.ended; });
}

bool StartLooker(bool driverUp) {
  std::lock_guard lock(gLooker.mutex);
  gLooker.asked = gLooker.end = false;
  gLooker.close = gLooker.found = 0;
  gLooker.looks = 0;
  try {
    gLooker.thread = std::thread(LookerMain, driverUp);
  } catch (const std::system_error&) {
    return false;
  }
  gLooker.ended = false;
  return true;
}

// Hands the looker the output to close and waits, a while at most, for it to let SDL's audio go.
void EndLooker(SDL_AudioDeviceID output) {
  std::unique_lock lock(gLooker.mutex);
  if (output) gLooker.close = output;
  gLooker.end = true;
  gLooker.wake.notify_all();
  const bool ended = gLooker.wake.wait_for(lock, kCloseWait, [] { return gLooker.ended; });
  lock.unlock();
  if (ended) {
    gLooker.thread.join();
  } else {
    gLooker.thread.detach();
  }
}

// ---- the device ---------------------------------------------------------------------------------

// Before a looker runs, the main thread lets go of what the open started.
void LetGoHere() {
  SetFeeder(Feeder::kNone);
  if (!gOutput) return;
  SDL_CloseAudioDevice(gOutput);
  SDL_AudioQuit();
  gOutput = 0;
}

bool SdlOpen(int32_t* rate) {
  WaitForEarlierLooker();
  gAskedFor = AskedForQuietDriver();
  gRate = kWantedRate;
  gOutput = OpenRunning(nullptr, &gRate);
  {
    std::lock_guard lock(gMix);
    gFeeder = gOutput ? Feeder::kOutput : Feeder::kStandIn;
    gMixed = PlatTestSoundSdlMixed{};
  }
  if (!plat_StandInBegin(StandInFeed)) {
    LetGoHere();
    return false;
  }
  if (!StartLooker(gOutput != 0)) {
    plat_StandInEnd();
    LetGoHere();
    return false;
  }
  if (!gOutput) plat_StandInRun(gRate);
  *rate = gRate;
  return true;
}

void SdlClose() {
  plat_StandInEnd();
  SetFeeder(Feeder::kNone);
  EndLooker(std::exchange(gOutput, 0));
}

void SdlLock() { gMix.lock(); }
void SdlUnlock() { gMix.unlock(); }

// A device that is only slow, or whose server is frozen, still counts as playing: SDL stops a
// device only once its output is gone for good.
PlatSoundOutput SdlOutput() {
  if (gAskedFor) return PlatSoundOutput::kPlaying;
  if (!gOutput) return PlatSoundOutput::kSilent;
  if (SDL_GetAudioDeviceStatus(gOutput) == SDL_AUDIO_STOPPED) return PlatSoundOutput::kLost;
  return PlatSoundOutput::kPlaying;
}

void SdlLook() {
  const SDL_AudioDeviceID lost = std::exchange(gOutput, 0);
  if (lost) {
    SetFeeder(Feeder::kStandIn);
    plat_StandInRun(gRate);
  }
  std::lock_guard lock(gLooker.mutex);
  if (lost) gLooker.close = lost;
  if (gLooker.asked || gLooker.found) return;
  gLooker.asked = true;
  ++gLooker.looks;
  gLooker.wake.notify_all();
}

bool SdlFound(int32_t* rate) {
  std::lock_guard lock(gLooker.mutex);
  if (!gLooker.found) return false;
  gOutput = std::exchange(gLooker.found, 0);
  gRate = *rate = gLooker.foundRate;
  return true;
}

void SdlTake() {
  gFeeder = Feeder::kOutput;
  plat_StandInIdle();
}

}  // namespace

const PlatSoundDevice kPlatSoundDeviceSdl{SdlOpen,   SdlClose, SdlLock,  SdlUnlock, nullptr,
                                          SdlOutput, SdlLook,  SdlFound, SdlTake};

bool plat_SoundSdlSilent() { return !gOutput; }

void plat_TestSoundSdlHoldLooks(bool hold) {
  std::lock_guard lock(gLooker.mutex);
  gLooker.hold = hold;
  gLooker.wake.notify_all();
}

void plat_TestSoundSdlLookDriver(const char* driver) {
  std::lock_guard lock(gLooker.mutex);
  gLooker.driver = driver ? driver : "";
}

int32_t plat_TestSoundSdlLooks() {
  std::lock_guard lock(gLooker.mutex);
  return gLooker.looks;
}

PlatTestSoundSdlMixed plat_TestSoundSdlMixed() {
  std::lock_guard lock(gMix);
  return gMixed;
}
