// Platform layer: the sound mixer and the devices it plays on, not for engine, game or launcher code.
//
// The mixer (plat_sound.cpp) owns every buffer and stream. A device opens the output, says at what
// rate it runs and keeps its own thread out of the mixer's records while the caller changes them:
// the SDL device (plat_sound_sdl.cpp) mixes on SDL's audio callback, the test device
// (plat_sound_test.cpp) has no thread and mixes when a test asks.
//
// An output can go while the program runs (a sound server that crashes or restarts) or be missing
// from the start. The mixer then asks the device, from the main thread and about once a second, to
// open a real output again; the voices and the music carry on where they are.
#pragma once
#include <cstdint>

struct PlatSoundBuffer;

enum class PlatSoundOutput {
  kPlaying,  // a real output, or the one the person asked for
  kLost,     // the real output went away; what is mixed goes nowhere
  kSilent,   // the silent stand-in runs for want of a real output
};

struct PlatSoundDevice {
  bool (*open)(int32_t* rate);  // false when there is no output; otherwise its rate in hertz
  void (*close)();
  void (*lock)();
  void (*unlock)();
  // Told of every play, stop, volume and frequency change of a buffer (null: not wanted).
  void (*note)(const char* label, const char* event, int32_t value);
  PlatSoundOutput (*output)();
  // Main thread only, while the output is lost or silent: closes it and opens another in its place,
  // not yet mixing, with its rate (0 when there is none at all); true when the new one is real,
  // false when the silent stand-in had to take its place again.
  bool (*reopen)(int32_t* rate);
  // Starts mixing on the output reopen opened.
  void (*resume)();
};
extern const PlatSoundDevice kPlatSoundDeviceSdl;
extern const PlatSoundDevice kPlatSoundDeviceTest;
// True while the SDL device runs on SDL's silent driver because no real output could be opened.
bool plat_SoundSdlSilent();

// Mixes the next frames of every playing buffer and stream into out (stereo, left first). One
// caller at a time: the device's thread, or a test on the test device.
void plat_SoundMix(int16_t* out, int32_t frames);
// The device the mixer is playing on, null while the output is closed.
const PlatSoundDevice* plat_SoundOpenDevice();
