// The sound mixer's test device: no output and no thread; a test mixes frames when it wants them.
#include "platform/plat_sound.h"
#include "platform/plat_sound_device.h"
#include "platform/test/plat_sound.h"

namespace {

struct TestSound {
  int32_t rate = 44100;
  bool available = true;
  bool lost = false;
  int32_t reopens = 0;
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

PlatSoundOutput TestOutput() { return gTest.lost ? PlatSoundOutput::kLost : PlatSoundOutput::kPlaying; }

// Without an output the device stays lost; a test still renders, as the real device's thread goes
// on consuming the mix in real time.
bool TestReopen(int32_t* rate) {
  ++gTest.reopens;
  *rate = gTest.rate;
  if (!gTest.available) return false;
  gTest.lost = false;
  return true;
}

}  // namespace

const PlatSoundDevice kPlatSoundDeviceTest{TestOpen,   TestNothing, TestNothing, TestNothing,
                                           TestNote,   TestOutput,  TestReopen,  TestNothing};

void plat_TestSoundReset() {
  gTest = TestSound{};
  plat_SoundSetMasterVolume(0);
}

void plat_TestSoundSetOutputRate(int32_t rate) { gTest.rate = rate; }
void plat_TestSoundSetDeviceAvailable(bool available) { gTest.available = available; }
void plat_TestSoundLoseDevice() { gTest.lost = true; }
int32_t plat_TestSoundReopenCount() { return gTest.reopens; }

bool plat_TestSoundRender(int16_t* out, int32_t frames) {
  if (plat_SoundOpenDevice() != &kPlatSoundDeviceTest || !out || frames < 0) return false;
  plat_SoundMix(out, frames);
  return true;
}

const std::vector<PlatSoundLogEntry>& plat_TestSoundLog() { return gTest.log; }
void plat_TestSoundLogClear() { gTest.log.clear(); }
