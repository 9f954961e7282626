#include "platform/plat_cdaudio.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/plat_files.h"
#include "platform/plat_internal.h"
#include "platform/plat_music_file.h"
#include "platform/plat_sound.h"
#include "platform/test/plat_cdaudio.h"

namespace {

// Fixed ids for the single drive, mixer and control; each call checks that the caller passes them
// back.
constexpr uint32_t kDeviceId = 1;
constexpr uint32_t kMixerHandle = 1;
constexpr uint32_t kCdControlId = 1;
// Track numbers run 1..99, the most a two-digit file name holds.
constexpr uint32_t kMaxTracks = 99;

// The only calls that differ between the backends; everything else runs the same for both.
struct CdOps {
  int32_t (*open)();
  int32_t (*timeFormat)(int32_t callNumber);
  uint32_t (*auxCount)();
  void (*mixerRange)(uint32_t* minimum, uint32_t* maximum);
};

int32_t RealOpen() { return kPlatCdOk; }
int32_t RealTimeFormat(int32_t) { return kPlatCdOk; }
uint32_t RealAuxCount() { return 1; }
void RealMixerRange(uint32_t* minimum, uint32_t* maximum) {
  *minimum = 0;
  *maximum = 0xFFFF;
}
constexpr CdOps kRealOps{RealOpen, RealTimeFormat, RealAuxCount, RealMixerRange};

struct TestCd {
  bool auxPresent = true;
  uint32_t mixerMin = 0;
  uint32_t mixerMax = 0xFFFF;
  int32_t openFailure = 0;
  // The 1-based call, counted since the open, that returns timeFormatFailure; 0 fails none because
  // the count starts at 1.
  int32_t timeFormatFailCall = 0;
  int32_t timeFormatFailure = 0;
};
TestCd gTest;
PlatCdTestLog gLog{};

int32_t TestOpen() { return gTest.openFailure; }
int32_t TestTimeFormat(int32_t callNumber) {
  return callNumber == gTest.timeFormatFailCall ? gTest.timeFormatFailure : kPlatCdOk;
}
uint32_t TestAuxCount() { return gTest.auxPresent ? 1 : 0; }
void TestMixerRange(uint32_t* minimum, uint32_t* maximum) {
  *minimum = gTest.mixerMin;
  *maximum = gTest.mixerMax;
}
constexpr CdOps kTestOps{TestOpen, TestTimeFormat, TestAuxCount, TestMixerRange};

const CdOps* gOps = &kRealOps;

// The tracks being streamed, one after the other, read a block at a time on the mixer's thread.
struct Player {
  PlatMusicFile* file = nullptr;
  uint32_t track = 0;       // being read, or the last one tried
  uint32_t lastTrack = 0;
  // Channel count of the stream, taken from the first track of a play.
  int32_t streamChannels = 1;
  uint32_t streamRate = 0;  // 0 until the first track has set it
};

struct Cd {
  bool open = false;
  int32_t timeFormatCalls = 0;
  std::string folder;       // empty: the default
  // Fixed at the open, so plat_CdSetTrackFolder takes effect only at the next open.
  std::string openFolder;   // the folder in force since the open
  bool soundOpen = false;
  PlatSoundStream* stream = nullptr;
  Player player;
  // The stream's gain is auxGain times mixerGain; each is 1 when its control is unused.
  float auxGain = 1.0f;
  float mixerGain = 1.0f;
  bool mixerOpen = false;
  uint32_t mixerMin = 0, mixerMax = 0xFFFF;
};
Cd gCd;
// The track being heard; written on the mixer's thread.
std::atomic<uint32_t> gHeardTrack{0};

std::string TrackName(const std::string& folder, uint32_t track, const char* extension) {
  char name[32];
  // "%02u" gives two digits: track 7 becomes "/track07.wav".
  std::snprintf(name, sizeof(name), "/track%02u.%s", track, extension);
  return folder + name;
}

bool TrackExists(const std::string& folder, uint32_t track) { return !plat_CdTrackPath(folder, track).empty(); }

void PlayerCloseFile(Player* p) {
  plat_MusicFileClose(p->file);
  p->file = nullptr;
}

// Opens the first of the tracks from `first` to the last one that plays through the stream; a
// track that is missing, broken or of another rate than the stream's is passed over.
bool PlayerOpenFrom(Player* p, const std::string& folder, uint32_t first) {
  PlayerCloseFile(p);
  for (p->track = first; p->track <= p->lastTrack; ++p->track) {
    p->file = plat_MusicFileOpen(plat_CdTrackPath(folder, p->track).c_str());
    // streamRate 0 means the stream is not made yet, so the first track may have any rate;
    // afterwards a track of another rate is skipped because the stream's rate is fixed.
    if (p->file && (p->streamRate == 0 || plat_MusicFileRate(p->file) == p->streamRate)) return true;
    PlayerCloseFile(p);
  }
  // On failure track is set to lastTrack, so PlayerPull's p->track >= p->lastTrack test stops
  // further tries.
  p->track = p->lastTrack;
  return false;
}

int32_t PlayerPull(void* context, int16_t* samples, int32_t frames) {
  auto* p = static_cast<Player*>(context);
  int32_t done = 0;
  int16_t block[2 * 1024];
  while (done < frames) {
    // A track that ends, at its end or where it fails, hands over to the next.
    if (!p->file && (p->track == 0 || p->track >= p->lastTrack || !PlayerOpenFrom(p, gCd.openFolder, p->track + 1))) {
      break;
    }
    gHeardTrack = p->track;
    const int32_t channels = plat_MusicFileChannels(p->file);
    // At most 1024 frames per read, so the two-channel block can hold them.
    const int32_t n = plat_MusicFileRead(p->file, block, std::min<int32_t>(frames - done, 1024));
    // End of a track or a read failure: the file is closed and the loop tries the next track.
    if (n <= 0) {
      PlayerCloseFile(p);
      continue;
    }
    for (int32_t i = 0; i < n; ++i) {
      const int16_t* in = block + static_cast<size_t>(i) * channels;
      int16_t* out = samples + static_cast<size_t>(done + i) * p->streamChannels;
      // A mono stream takes each frame's first channel; a stereo one takes the first and last, so
      // a mono track in a stereo stream is heard on both sides.
      out[0] = in[0];
      if (p->streamChannels == 2) out[1] = in[channels - 1];
    }
    done += n;
  }
  // Nothing delivered means nothing is heard, so plat_CdPlayingTrack reports 0.
  if (done == 0) gHeardTrack = 0;
  // Fewer frames than asked come back once the range runs out.
  return done;
}

void ApplyGain() {
  if (gCd.stream) plat_SoundStreamSetGain(gCd.stream, gCd.auxGain * gCd.mixerGain);
}

void StopPlaying() {
  if (gCd.stream) plat_SoundStreamRelease(gCd.stream);
  gCd.stream = nullptr;
  PlayerCloseFile(&gCd.player);
  // Resetting the player puts track and streamRate back to 0 for the next play.
  gCd.player = Player{};
  gHeardTrack = 0;
}

}  // namespace

void plat_CdSelectBackend(PlatBackend backend) {
  gOps = backend == kPlatBackendTest ? &kTestOps : &kRealOps;
}

// Null or empty selects the default folder under the program's folder.
void plat_CdSetTrackFolder(const char* folder) { gCd.folder = folder ? folder : ""; }

std::string plat_CdTrackPath(const std::string& folder, uint32_t track) {
  std::string resolved;
  for (const char* extension : {"wav", "ogg"}) {
    // WAV is tried before OGG; a track with neither does not exist.
    if (plat_ResolvePath(TrackName(folder, track, extension).c_str(), &resolved)) return resolved;
  }
  return "";
}

std::string plat_CdTrackFolder() {
  if (!gCd.folder.empty()) return gCd.folder;
  return plat_ProgramFolder() + "/data/cdaudio";
}

int32_t plat_CdOpen(uint32_t* device) {
  ++gLog.opens;
  if (!device) return kPlatCdErrCannotOpen;
  if (gCd.open) return kPlatCdErrCannotOpen;  // one virtual drive
  int32_t result = gOps->open();
  if (result != kPlatCdOk) return result;
  gCd.open = true;
  gCd.timeFormatCalls = 0;
  gCd.openFolder = plat_CdTrackFolder();
  // A sound open that fails does not fail the CD open; plat_CdPlay then returns
  // kPlatCdErrHardware.
  gCd.soundOpen = plat_SoundOpen();
  gCd.auxGain = 1.0f;
  gCd.mixerGain = 1.0f;
  *device = kDeviceId;
  return kPlatCdOk;
}

int32_t plat_CdSetTimeFormatTmsf(uint32_t device) {
  ++gLog.timeFormats;
  if (!gCd.open || device != kDeviceId) return kPlatCdErrInvalidDevice;
  // Pre-increment makes the first call after an open number 1.
  return gOps->timeFormat(++gCd.timeFormatCalls);
}

int32_t plat_CdClose(uint32_t device) {
  ++gLog.closes;
  if (!gCd.open || device != kDeviceId) return kPlatCdErrInvalidDevice;
  StopPlaying();
  if (gCd.soundOpen) plat_SoundClose();
  gCd.soundOpen = false;
  gCd.open = false;
  return kPlatCdOk;
}

int32_t plat_CdMediaPresent(uint32_t device, bool* present) {
  if (!gCd.open || device != kDeviceId) return kPlatCdErrInvalidDevice;
  // A disc counts as present when track 1 exists.
  if (present) *present = TrackExists(gCd.openFolder, 1);
  return kPlatCdOk;
}

int32_t plat_CdTrackCount(uint32_t device, uint32_t* count) {
  if (!gCd.open || device != kDeviceId) return kPlatCdErrInvalidDevice;
  uint32_t n = 0;
  while (n < kMaxTracks && TrackExists(gCd.openFolder, n + 1)) ++n;
  if (n == 0) return kPlatCdErrNoMedia;
  if (count) *count = n;
  return kPlatCdOk;
}

int32_t plat_CdPlay(uint32_t device, uint32_t firstTrack, uint32_t lastTrack) {
  ++gLog.plays;
  gLog.lastPlayFirst = firstTrack;
  gLog.lastPlayLast = lastTrack;
  if (!gCd.open || device != kDeviceId) return kPlatCdErrInvalidDevice;
  StopPlaying();
  uint32_t count = 0;
  if (plat_CdTrackCount(device, &count) != kPlatCdOk) return kPlatCdErrNoMedia;
  // Both ends must lie within 1..count, with first no later than last.
  if (firstTrack < 1 || firstTrack > count || lastTrack < firstTrack || lastTrack > count) return kPlatCdErrOutOfRange;
  if (!gCd.soundOpen) return kPlatCdErrHardware;
  Player& p = gCd.player;
  p.lastTrack = lastTrack;
  if (!PlayerOpenFrom(&p, gCd.openFolder, firstTrack)) return kPlatCdErrHardware;
  // The stream takes the first playable track's rate and channels; later tracks must share the
  // rate, and PlayerPull maps their channels.
  p.streamRate = plat_MusicFileRate(p.file);
  p.streamChannels = plat_MusicFileChannels(p.file);
  if (plat_SoundStreamCreate(static_cast<int32_t>(p.streamRate), p.streamChannels, PlayerPull, &p, &gCd.stream) !=
      kPlatSoundOk) {
    StopPlaying();
    return kPlatCdErrHardware;
  }
  // Set here so plat_CdPlayingTrack answers before the mixer first pulls.
  gHeardTrack = p.track;
  ApplyGain();
  return kPlatCdOk;
}

int32_t plat_CdStop(uint32_t device) {
  ++gLog.stops;
  if (!gCd.open || device != kDeviceId) return kPlatCdErrInvalidDevice;
  StopPlaying();
  return kPlatCdOk;
}

uint32_t plat_CdPlayingTrack() {
  // 0 when nothing plays or the stream has stopped.
  if (!gCd.stream || !plat_SoundStreamActive(gCd.stream)) return 0;
  return gHeardTrack;
}

uint32_t plat_AuxCount() { return gOps->auxCount(); }

// Every id below the aux count is the CD's.
bool plat_AuxIsCdAudio(uint32_t id) { return id < gOps->auxCount(); }

int32_t plat_AuxSetVolume(uint32_t id, uint32_t volume) {
  ++gLog.auxSets;
  gLog.lastAuxId = id;
  gLog.lastAuxVolume = volume;
  if (id >= gOps->auxCount()) return kPlatCdErrInvalidDevice;
  // Left volume in the low 16 bits, right in the high; the gain is their mean over 65535, so left
  // = right = 32768 gives about 0.5.
  uint32_t left = volume & 0xFFFF;
  uint32_t right = volume >> 16;
  gCd.auxGain = static_cast<float>((left + right) / 2.0 / 65535.0);
  ApplyGain();
  return kPlatCdOk;
}

int32_t plat_MixerOpen(uint32_t index, uintptr_t callbackValue, uint32_t* handle) {
  ++gLog.mixerOpens;
  gLog.lastMixerCallback = callbackValue;
  if (index != 0 || !handle) return kPlatCdErrInvalidDevice;
  gOps->mixerRange(&gCd.mixerMin, &gCd.mixerMax);
  gCd.mixerOpen = true;
  *handle = kMixerHandle;
  return kPlatCdOk;
}

int32_t plat_MixerGetCdVolumeControl(uint32_t handle, uint32_t* controlId, uint32_t* minimum, uint32_t* maximum) {
  if (!gCd.mixerOpen || handle != kMixerHandle) return kPlatCdErrInvalidDevice;
  if (controlId) *controlId = kCdControlId;
  if (minimum) *minimum = gCd.mixerMin;
  if (maximum) *maximum = gCd.mixerMax;
  return kPlatCdOk;
}

int32_t plat_MixerSetControl(uint32_t handle, uint32_t controlId, uint32_t value) {
  ++gLog.mixerSets;
  gLog.lastMixerControl = controlId;
  gLog.lastMixerValue = value;
  if (!gCd.mixerOpen || handle != kMixerHandle || controlId != kCdControlId) return kPlatCdErrInvalidDevice;
  // A range of 1 when max is not above min avoids dividing by zero; with 0..0xFFFF, a value of
  // 0x8000 gives a gain of about 0.5.
  uint32_t range = gCd.mixerMax > gCd.mixerMin ? gCd.mixerMax - gCd.mixerMin : 1;
  uint32_t v = std::clamp(value, gCd.mixerMin, gCd.mixerMax);
  gCd.mixerGain = static_cast<float>(static_cast<double>(v - gCd.mixerMin) / range);
  ApplyGain();
  return kPlatCdOk;
}

int32_t plat_MixerClose(uint32_t handle) {
  ++gLog.mixerCloses;
  if (!gCd.mixerOpen || handle != kMixerHandle) return kPlatCdErrInvalidDevice;
  gCd.mixerOpen = false;
  // Closing the mixer puts its share of the gain back to full.
  gCd.mixerGain = 1.0f;
  ApplyGain();
  return kPlatCdOk;
}

void plat_TestCdReset() {
  // Clears both the injected failures and the call counts.
  gTest = TestCd{};
  gLog = PlatCdTestLog{};
}
const PlatCdTestLog* plat_TestCdLog() { return &gLog; }
void plat_TestCdSetAuxPresent(bool present) { gTest.auxPresent = present; }
void plat_TestCdSetMixerRange(uint32_t minimum, uint32_t maximum) {
  gTest.mixerMin = minimum;
  gTest.mixerMax = maximum;
}
void plat_TestCdFailOpen(int32_t code) { gTest.openFailure = code; }
void plat_TestCdFailTimeFormat(int32_t callNumber, int32_t code) {
  gTest.timeFormatFailCall = callNumber;
  gTest.timeFormatFailure = code;
}
