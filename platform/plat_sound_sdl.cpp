// The sound mixer's real device: SDL's audio device, mixing on SDL's audio callback.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/plat_sound_device.h"

namespace {

SDL_AudioDeviceID gAudio = 0;
bool gSilent = false;    // the open output is SDL's silent one, standing in for a real one
bool gAskedFor = false;  // the person named SDL's silent or file driver: there is nothing to look for

void SdlCallback(void*, Uint8* stream, int length) {
  plat_SoundMix(reinterpret_cast<int16_t*>(stream), length / 4);
}

// An output on the driver SDL picks, paused; 0 when there is none. Each output holds one start of
// SDL's audio, so that closing the last one lets the driver go: a sound server that went away is
// only found again by a driver started afresh.
SDL_AudioDeviceID OpenPaused(int32_t* rate) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = SdlCallback;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  *rate = have.freq;
  return device;
}

// Without any audio output (a machine or container without a sound device, a sound server that is
// down) the mixer runs on SDL's silent driver, which consumes samples in real time: sounds play and
// end as they would.
void OpenSilent(int32_t* rate) {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  gAudio = OpenPaused(rate);
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  gSilent = gAudio != 0;
}

bool AskedForQuietDriver() {
  const char* driver = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  return driver && (std::strstr(driver, "dummy") || std::strstr(driver, "disk"));
}

void CloseOutput() {
  if (!gAudio) return;
  SDL_CloseAudioDevice(gAudio);
  gAudio = 0;
  gSilent = false;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlOpen(int32_t* rate) {
  gAskedFor = AskedForQuietDriver();
  gAudio = OpenPaused(rate);
  if (!gAudio) OpenSilent(rate);
  if (!gAudio) return false;
  SDL_PauseAudioDevice(gAudio, 0);
  return true;
}

void SdlClose() { CloseOutput(); }

void SdlLock() {
  if (gAudio) SDL_LockAudioDevice(gAudio);
}

void SdlUnlock() {
  if (gAudio) SDL_UnlockAudioDevice(gAudio);
}

// A device that is only slow, or whose server is frozen, still counts as playing: SDL stops a
// device only once its output is gone for good.
PlatSoundOutput SdlOutput() {
  if (gAskedFor) return PlatSoundOutput::kPlaying;
  if (!gAudio || gSilent) return PlatSoundOutput::kSilent;
  if (SDL_GetAudioDeviceStatus(gAudio) == SDL_AUDIO_STOPPED) return PlatSoundOutput::kLost;
  return PlatSoundOutput::kPlaying;
}

// Sound libraries say on standard error why a device would not open (ALSA's "cannot find card",
// say). That was said at the first try; a try every second would repeat it for as long as the
// output is missing.
class StandardErrorQuiet {
 public:
  StandardErrorQuiet() {
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet < 0) return;
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ >= 0) dup2(quiet, STDERR_FILENO);
    close(quiet);
  }
  ~StandardErrorQuiet() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  StandardErrorQuiet(const StandardErrorQuiet&) = delete;
  StandardErrorQuiet& operator=(const StandardErrorQuiet&) = delete;

 private:
  int saved_ = -1;
};

bool SdlReopen(int32_t* rate) {
  *rate = 0;
  CloseOutput();
  StandardErrorQuiet quiet;
  gAudio = OpenPaused(rate);
  if (gAudio) return true;
  OpenSilent(rate);
  return false;
}

void SdlResume() {
  if (gAudio) SDL_PauseAudioDevice(gAudio, 0);
}

}  // namespace

const PlatSoundDevice kPlatSoundDeviceSdl{SdlOpen,   SdlClose,  SdlLock,  SdlUnlock, nullptr,
                                          SdlOutput, SdlReopen, SdlResume};

bool plat_SoundSdlSilent() { return gAudio != 0 && gSilent; }
