// Platform layer: the sound mixer and the devices it plays on, not for engine, game or launcher code.
//
// The mixer (plat_sound.cpp) owns every buffer and stream. A device opens the output, says at what
// rate it runs and keeps its own threads out of the mixer's records while the caller changes them:
// the SDL device (plat_sound_sdl.cpp) mixes on SDL's audio callback, or on the silent stand-in
// (plat_sound_stand_in.h) while there is no output; the test device (plat_sound_test.cpp) has no
// thread and mixes when a test asks.
//
// An output can go while the program runs (a sound server that crashes or restarts) or be missing
// from the start. The mixer then asks the device, from the main thread and about once a second, to
// look for a real output. A look runs beside the main thread, which only ever starts one and later
// takes what it found: looking may take long (a sound driver started and stopped, a frozen sound
// server), and the picture must not wait for it. The voices and the music carry on meanwhile.
#pragma once
#include <cstdint>

// Frames an output asks the mixer for at a time.
constexpr int32_t kPlatSoundBlockFrames = 1024;

enum class PlatSoundOutput {
  kPlaying,  // a real output, or the one the person asked for
  kLost,     // the real output went away; the next look puts the stand-in in its place
  kSilent,   // the stand-in takes the mix for want of a real output
};

struct PlatSoundDevice {
  bool (*open)(int32_t* rate);  // false when there is no output; otherwise its rate in hertz
  void (*close)();
  void (*lock)();
  void (*unlock)();
  // Told of every play, stop, volume and frequency change of a buffer (null: not wanted).
  void (*note)(const char* label, const char* event, int32_t value);
  PlatSoundOutput (*output)();
  // Main thread, while the output is lost or silent; returns at once. Puts the stand-in in a lost
  // output's place and starts a look for a real output, unless one is under way or waits to be taken.
  void (*look)();
  // Main thread: true once a look has found a real output, with its rate. The output runs on
  // silence until take.
  bool (*found)(int32_t* rate);
  // With the lock held: the output found takes the mix over from the stand-in.
  void (*take)();
};
extern const PlatSoundDevice kPlatSoundDeviceSdl;
extern const PlatSoundDevice kPlatSoundDeviceTest;
// While the SDL device is open: true when its stand-in takes the mix for want of a real output.
bool plat_SoundSdlSilent();

// Mixes the next frames of every playing buffer and stream into out (stereo, left first). One
// caller at a time, with the device's lock held: a device's thread, or a test on the test device.
void plat_SoundMix(int16_t* out, int32_t frames);
// The device the mixer is playing on, null while the output is closed.
const PlatSoundDevice* plat_SoundOpenDevice();
