// The sound mixer's test device: no output and no thread; a test mixes frames when it wants them.
#include "platform/plat_sound.h"
#include "platform/plat_sound_device.h"
#include "platform/test/plat_sound.h"

namespace {

struct TestSound {
  int32_t rate = 44100;
  bool available = true;
  bool lost = false;     // the output went, and no look has put the stand-in in its place yet
  bool silent = false;   // the stand-in has the output's place
  bool found = false;    // a look found an output, not yet taken
  int32_t looks = 0;
  std::vector<PlatSoundLogEntry> log;
};
TestSound gTest;

bool TestOpen(int32_t* rate) {
  if (!gTest.available) return false;
  *rate = gTest.rate;
  return true;
}

void TestNothing() {}

void TestNote(const char* label, const char* event, int32_t value) {
  gTest.log.push_back(PlatSoundLogEntry{label, event, value});
}

PlatSoundOutput TestOutput() {
  if (gTest.lost) return PlatSoundOutput::kLost;
  return gTest.silent ? PlatSoundOutput::kSilent : PlatSoundOutput::kPlaying;
}

// A look ends at once. Without an output a test still renders, as the real device's stand-in goes
// on consuming the mix in real time.
void TestLook() {
  if (gTest.lost) gTest.silent = true;
  gTest.lost = false;
  if (gTest.found) return;
  ++gTest.looks;
  gTest.found = gTest.available;
}

bool TestFound(int32_t* rate) {
  if (!gTest.found) return false;
  gTest.found = false;
  *rate = gTest.rate;
  return true;
}

void TestTake() { gTest.silent = false; }

}  // namespace

const PlatSoundDevice kPlatSoundDeviceTest{TestOpen,   TestNothing, TestNothing, TestNothing, TestNote,
                                           TestOutput, TestLook,    TestFound,   TestTake};

void plat_TestSoundReset() {
  gTest = TestSound{};
  plat_SoundSetMasterVolume(0);
}

void plat_TestSoundSetOutputRate(int32_t rate) { gTest.rate = rate; }
void plat_TestSoundSetDeviceAvailable(bool available) { gTest.available = available; }
void plat_TestSoundLoseDevice() { gTest.lost = true; }
int32_t plat_TestSoundLookCount() { return gTest.looks; }

bool plat_TestSoundRender(int16_t* out, int32_t frames) {
  if (plat_SoundOpenDevice() != &kPlatSoundDeviceTest || !out || frames < 0) return false;
  plat_SoundMix(out, frames);
  return true;
}

const std::vector<PlatSoundLogEntry>& plat_TestSoundLog() { return gTest.log; }
void plat_TestSoundLogClear() { gTest.log.clear(); }
