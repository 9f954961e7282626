// Test hooks of sound output (platform/plat_sound.h): the test device opens no output; a test mixes frames
// when it wants them.
//
// Test-only: platform/test/plat_sound.h holds what only tests use of platform/plat_sound.h (the
// test back end's controls and records). The module's own sources and the tests include it; engine,
// game and launcher code never do.
#pragma once
#include <string>
#include <vector>

#include "platform/plat_sound.h"

// One call on a buffer as the test device saw it: event "play", "loop", "stop", "volume" (value:
// attenuation) or "frequency" (value: hertz), with the buffer's label.
struct PlatSoundLogEntry {
  std::string label;
  std::string event;
  int32_t value;
};

void plat_TestSoundReset();  // output rate 44100, device available, empty log
void plat_TestSoundSetOutputRate(int32_t rate);     // takes effect at the next open
// Whether an output can be opened: at the next open, or by the next look for a lost one.
void plat_TestSoundSetDeviceAvailable(bool available);
// The output goes, as a sound server that crashes; the message pump then looks for it again.
void plat_TestSoundLoseDevice();
// How often the mixer looked for a lost output since the reset.
int32_t plat_TestSoundLookCount();
// Mixes the next frames into out (stereo, left first); false when the device is not open.
bool plat_TestSoundRender(int16_t* out, int32_t frames);
// Every play, stop, volume and frequency change since the reset or the last clear, in order.
const std::vector<PlatSoundLogEntry>& plat_TestSoundLog();
void plat_TestSoundLogClear();

// The SDL device's looks for an output, seen and steered from a test. While held, a look waits
// before it makes any SDL call, as one stuck in a driver would: not even the close ends it. The
// driver a look asks SDL for (null: the one the person chose) lets a test stand an output's coming
// for a server's. Looks counts the looks started since the open.
void plat_TestSoundSdlHoldLooks(bool hold);
void plat_TestSoundSdlLookDriver(const char* driver);
int32_t plat_TestSoundSdlLooks();
// Frames the SDL device mixed since the open, on its output and on its stand-in.
struct PlatTestSoundSdlMixed {
  uint64_t output = 0;
  uint64_t standIn = 0;
};
PlatTestSoundSdlMixed plat_TestSoundSdlMixed();
