/*
 * Mixes sound buffers and pull-fed streams into stereo 16-bit output for one device. Unlock
 * converts a buffer's PCM bytes to float samples, while a stream asks its pull callback for blocks
 * of 16-bit frames. plat_SoundMix, run by the device, adds each playing buffer and stream with
 * linear interpolation to the output rate, then applies the fade-in and clamps. The mixer's state
 * is changed under Locked, the device's lock. plat_SoundService watches for a lost or silent
 * output and hands the mix to a newly found one. Opens are counted, so only the last close closes
 * the device.
 */
#include "platform/plat_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/plat_bytes.h"
#include "platform/plat_internal.h"
#include "platform/plat_sound_device.h"
#include "platform/plat_time.h"

struct PlatSoundBuffer {
  PlatWaveFormat format;
  std::vector<uint8_t> bytes;   // what Lock hands out, in the buffer's own format
  std::vector<float> samples;   // frames x channels, -1..1, built by Unlock
  uint32_t frames = 0;
  uint64_t position = 0;        // 32.32 fixed point, in frames
  bool playing = false;
  bool looping = false;
  // Attenuation from 0 to -10000; together with pan, it sets gainLeft and gainRight through
  // UpdateGains.
  int32_t volume = 0;
  int32_t pan = 0;
  // Playback rate in hertz, starting at the format's rate; changing it changes both speed and
  // pitch.
  int32_t frequency = 0;
  float gainLeft = 1.0f;
  float gainRight = 1.0f;
  std::string label;
};

struct PlatSoundStream {
  int32_t rate = 0;
  int32_t channels = 1;
  PlatSoundPull pull = nullptr;
  void* context = nullptr;
  float gain = 1.0f;
  std::vector<int16_t> block;   // frames pulled and not yet used
  int32_t blockFrames = 0;
  int32_t blockIndex = 0;
  float current[2] = {0, 0};
  float next[2] = {0, 0};
  // How far the output has moved from current toward next, from 0 up to 1.
  double fraction = 0.0;
  bool started = false;
  bool pullEnded = false;
  // Each fetch that fails after the end uses one up, so the two frames held in current and next
  // are still heard before the stream falls silent.
  int32_t framesLeft = 2;       // frames still to be heard once the pull has ended
};

namespace {

// Frames asked of a pull at a time; the block holds this many frames times the channel count.
constexpr int32_t kStreamBlockFrames = 1024;
// How often a lost or missing output is looked for again, and how long the mix takes to come back
// in once one plays, so that it starts without a click.
constexpr uint32_t kLookIntervalMs = 1000;
// At 44100 Hz the fade lasts 44100 * 50 / 1000 = 2205 frames.
constexpr int32_t kFadeInMs = 50;

struct Mixer {
  // The nesting count of plat_SoundOpen; the device is open while it is above zero.
  int32_t openCount = 0;
  // Replaced by the rate the device reports on open or on hand-over.
  int32_t rate = 44100;
  int32_t masterVolume = 0;
  float masterGain = 1.0f;
  std::vector<PlatSoundBuffer*> buffers;
  std::vector<PlatSoundStream*> streams;
  int32_t fadeFrames = 0;      // the length of the fade-in under way
  int32_t fadeLeft = 0;        // its frames still to come
  bool lostSaid = false;       // the loss of the output has been told
  bool waiting = false;        // the output is lost or silent and waitStart counts
  uint32_t waitStart = 0;      // tick count of the last look for an output, or of the first silence
};
Mixer gMixer;

// Converts attenuation in hundredths of a decibel to a linear factor: -2000 gives 10^-1 = 0.1 and
// -600 gives about 0.5; -10000 and below are silent, 0 and above are full.
float GainOf(int32_t attenuation) {
  if (attenuation <= -10000) return 0.0f;
  if (attenuation >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, attenuation / 2000.0));
}

// Pan attenuates only the far side: pan 2000 leaves the right at the volume gain and takes the
// left to 0.1 of it, and -2000 does the reverse.
void UpdateGains(PlatSoundBuffer* buffer) {
  float gain = GainOf(buffer->volume);
  buffer->gainLeft = gain * GainOf(std::min(0, -buffer->pan));
  buffer->gainRight = gain * GainOf(std::min(0, buffer->pan));
}

// The mixing itself, called with the device locked.

void MixBuffer(PlatSoundBuffer* b, float* out, int32_t frames, int32_t rate, float master) {
  // Adds the buffer into out, advancing its 32.32 position by frequency / rate for each output
  // frame.
  if (!b->playing || b->frames == 0) return;
  const uint64_t end = static_cast<uint64_t>(b->frames) << 32;
  // 22050 Hz played at 44100 gives a step of 0x80000000, half a frame, so each source frame spans
  // two output frames.
  const uint64_t step = (static_cast<uint64_t>(b->frequency) << 32) / static_cast<uint64_t>(rate);
  const int32_t channels = b->format.channels;
  const float* s = b->samples.data();
  const float gl = b->gainLeft * master;
  const float gr = b->gainRight * master;
  for (int32_t i = 0; i < frames; ++i) {
    uint32_t index = static_cast<uint32_t>(b->position >> 32);
    // The low 32 bits are the fraction between index and the following frame.
    float t = static_cast<float>(static_cast<uint32_t>(b->position) * (1.0 / 4294967296.0));
    uint32_t after = index + 1;
    // Past the last frame, a looping buffer blends toward frame 0 and a one-shot holds its last
    // frame.
    if (after >= b->frames) after = b->looping ? 0 : index;
    float l = s[index * channels];
    // For mono, channels - 1 is 0, so both sides read the same sample.
    float r = s[index * channels + channels - 1];
    float l2 = s[after * channels];
    float r2 = s[after * channels + channels - 1];
    l += (l2 - l) * t;
    r += (r2 - r) * t;
    out[2 * i] += l * gl;
    out[2 * i + 1] += r * gr;
    b->position += step;
    if (b->position >= end) {
      if (b->looping) {
        // Wraps by the overshoot, so the loop stays in step.
        b->position %= end;
      } else {
        // A finished one-shot stops and rewinds to 0.
        b->playing = false;
        b->position = 0;
        return;
      }
    }
  }
}

// Gives the next frame scaled to -1..1, pulling a new block when the last one is used up. A pull
// of 0 frames marks the end, and from then on it gives silence and returns false.
bool StreamFetch(PlatSoundStream* s, float* frame) {
  if (s->blockIndex >= s->blockFrames && !s->pullEnded) {
    int32_t got = s->pull ? s->pull(s->context, s->block.data(), kStreamBlockFrames) : 0;
    // A negative count from the pull is clamped to 0 and so ends the stream; a count above 1024 is
    // cut to 1024.
    s->blockFrames = std::clamp(got, 0, kStreamBlockFrames);
    s->blockIndex = 0;
    if (s->blockFrames == 0) s->pullEnded = true;
  }
  if (s->blockIndex >= s->blockFrames) {
    frame[0] = frame[1] = 0.0f;
    return false;
  }
  const int16_t* p = s->block.data() + static_cast<size_t>(s->blockIndex) * s->channels;
  frame[0] = p[0] / 32768.0f;
  // For mono, both sides read the same sample.
  frame[1] = p[s->channels - 1] / 32768.0f;
  ++s->blockIndex;
  return true;
}

// Resamples by linear interpolation between current and next, moving on by s->rate / rate source
// frames per output frame; the first call fills both frames.
void MixStream(PlatSoundStream* s, float* out, int32_t frames, int32_t rate) {
  if (s->framesLeft <= 0) return;
  if (!s->started) {
    s->started = true;
    StreamFetch(s, s->current);
    StreamFetch(s, s->next);
  }
  // 22050 into 44100 gives 0.5, so fraction runs 0, 0.5, 1.0 and a new frame is fetched every
  // second output frame.
  const double step = static_cast<double>(s->rate) / rate;
  for (int32_t i = 0; i < frames && s->framesLeft > 0; ++i) {
    float t = static_cast<float>(s->fraction);
    out[2 * i] += (s->current[0] + (s->next[0] - s->current[0]) * t) * s->gain;
    out[2 * i + 1] += (s->current[1] + (s->next[1] - s->current[1]) * t) * s->gain;
    s->fraction += step;
    // A loop rather than a single step, because a stream faster than the output passes more than
    // one source frame per output frame.
    while (s->fraction >= 1.0 && s->framesLeft > 0) {
      s->fraction -= 1.0;
      s->current[0] = s->next[0];
      s->current[1] = s->next[1];
      if (!StreamFetch(s, s->next)) --s->framesLeft;
    }
  }
}

// The device the mixer plays on; switched only while it is closed.
const PlatSoundDevice* gDevice = &kPlatSoundDeviceSdl;

// Holds the device's lock for the life of the scope, so plat_SoundMix does not run during the
// change made inside it.
struct Locked {
  Locked() { gDevice->lock(); }
  ~Locked() { gDevice->unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// Reports a buffer event to the device when the device provides a note hook.
void Note(const PlatSoundBuffer* buffer, const char* event, int32_t value) {
  if (gDevice->note) gDevice->note(buffer->label.c_str(), event, value);
}

// Converts the locked bytes into the mixer's samples.
void Convert(PlatSoundBuffer* b) {
  // Unsigned 8-bit samples become (v - 128) / 128 and signed 16-bit samples become v / 32768, both
  // roughly -1..1; frames are stepped through by blockAlign.
  const int32_t channels = b->format.channels;
  const uint32_t frames = b->frames;
  b->samples.assign(static_cast<size_t>(frames) * channels, 0.0f);
  const uint8_t* p = b->bytes.data();
  for (uint32_t f = 0; f < frames; ++f) {
    const uint8_t* frame = p + static_cast<size_t>(f) * b->format.blockAlign;
    for (int32_t c = 0; c < channels; ++c) {
      float v;
      if (b->format.bitsPerSample == 8) {
        v = (static_cast<int32_t>(frame[c]) - 128) / 128.0f;
      } else {
        int16_t s = static_cast<int16_t>(plat_Le16(frame + 2 * c));
        v = s / 32768.0f;
      }
      b->samples[static_cast<size_t>(f) * channels + c] = v;
    }
  }
}

// Accepts plain PCM, or tag 0xFFFE with a PCM subformat: mono or stereo, 8 or 16 bits, a
// blockAlign that matches exactly (16-bit stereo must be 4) and a rate within the mixer's range.
bool Playable(const PlatWaveFormat* f) {
  bool pcm = f->formatTag == 1 || (f->formatTag == 0xFFFE && f->subFormatTag == 1);
  if (!pcm || (f->channels != 1 && f->channels != 2)) return false;
  if (f->bitsPerSample != 8 && f->bitsPerSample != 16) return false;
  if (f->blockAlign != f->channels * f->bitsPerSample / 8) return false;
  return f->samplesPerSec >= static_cast<uint32_t>(kPlatSoundMinFrequency) &&
         f->samplesPerSec <= static_cast<uint32_t>(kPlatSoundMaxFrequency);
}

}  // namespace

// Sums everything into a float scratch buffer, then for each frame applies the fade gain and
// rounds to 16 bits with clamping.
void plat_SoundMix(int16_t* out, int32_t frames) {
  // Only one thread mixes at a time (the audio callback, or the test that renders).
  static std::vector<float> mix;
  // The static scratch vector keeps its capacity between calls, so it is only reallocated when
  // frames grows.
  mix.assign(static_cast<size_t>(frames) * 2, 0.0f);
  for (PlatSoundBuffer* b : gMixer.buffers) MixBuffer(b, mix.data(), frames, gMixer.rate, gMixer.masterGain);
  for (PlatSoundStream* s : gMixer.streams) MixStream(s, mix.data(), frames, gMixer.rate);
  for (int32_t f = 0; f < frames; ++f) {
    float gain = 1.0f;
    if (gMixer.fadeLeft > 0) {
      // The fade rises linearly: over 2205 frames, the first frame gets 0 and the last gets
      // 2204/2205 before full gain resumes.
      gain = 1.0f - static_cast<float>(gMixer.fadeLeft) / static_cast<float>(gMixer.fadeFrames);
      --gMixer.fadeLeft;
    }
    for (size_t i = 2 * static_cast<size_t>(f); i < 2 * static_cast<size_t>(f) + 2; ++i) {
      float v = std::nearbyint(mix[i] * gain * 32768.0f);
      // Clamped because several full-scale sources can add up past the 16-bit range.
      out[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
  }
}

// Switching closes an open device and forgets all open counts, so callers have to open again;
// buffers and streams stay in the lists.
void plat_SoundSelectBackend(PlatBackend backend) {
  if (gMixer.openCount > 0) {
    // Switching under a running device: stop it first.
    gDevice->close();
    gMixer.openCount = 0;
  }
  gDevice = backend == kPlatBackendTest ? &kPlatSoundDeviceTest : &kPlatSoundDeviceSdl;
}

// A nested open only increments the count; the first open asks the device for its rate and fails
// on a rate of zero or less.
bool plat_SoundOpen() {
  if (gMixer.openCount > 0) {
    ++gMixer.openCount;
    return true;
  }
  int32_t rate = 0;
  if (!gDevice->open(&rate) || rate <= 0) return false;
  {
    // Written under the device's lock, since plat_SoundMix reads both values.
    Locked lock;
    gMixer.rate = rate;
    gMixer.fadeLeft = 0;
  }
  gMixer.openCount = 1;
  gMixer.lostSaid = false;
  gMixer.waiting = false;
  return true;
}

namespace {

// The output a look found takes the mix, which fades in from silence.
void HandOver(int32_t rate) {
  {
    // Takes the new rate if one was given, restarts the fade from silence and lets the device take
    // the found output, all under the lock so the first frames mixed after it already fade in.
    Locked lock;
    if (rate > 0) gMixer.rate = rate;
    // At least one frame, so the fade gain in plat_SoundMix never divides by zero.
    gMixer.fadeFrames = std::max(1, gMixer.rate * kFadeInMs / 1000);
    gMixer.fadeLeft = gMixer.fadeFrames;
    gDevice->take();
  }
  gMixer.lostSaid = false;
  gMixer.waiting = false;
  std::fprintf(stderr, "Sound output back at %d Hz\n", static_cast<int>(gMixer.rate));
}

}  // namespace

// Returns at once while the output plays. A silent output whose replacement the device has found
// is handed over immediately. While the output is lost, every call starts a look. While it is
// silent, a look starts once per kLookIntervalMs, counting from the first silence or the last
// look.
void plat_SoundService() {
  if (gMixer.openCount <= 0) return;
  const PlatSoundOutput output = gDevice->output();
  if (output == PlatSoundOutput::kPlaying) {
    gMixer.waiting = false;
    return;
  }
  int32_t rate = 0;
  if (output == PlatSoundOutput::kSilent && gDevice->found(&rate)) {
    HandOver(rate);
    return;
  }
  const uint32_t now = plat_GetTickCount();
  if (output == PlatSoundOutput::kLost) {
    // The stand-in takes the lost output's place at once, and the first look goes out with it.
    if (!gMixer.lostSaid) std::fprintf(stderr, "Sound output lost; playing on without sound until it is back\n");
    gMixer.lostSaid = true;
  } else {
    if (!gMixer.waiting) {
      gMixer.waiting = true;
      gMixer.waitStart = now;
    }
    // Unsigned subtraction keeps the interval correct when the tick count wraps.
    if (now - gMixer.waitStart < kLookIntervalMs) return;
  }
  gMixer.waiting = true;
  gMixer.waitStart = now;
  gDevice->look();
}

// Extra closes do nothing; only the close that brings the count to zero closes the device.
void plat_SoundClose() {
  if (gMixer.openCount <= 0) return;
  if (--gMixer.openCount == 0) gDevice->close();
}

bool plat_SoundIsOpen() { return gMixer.openCount > 0; }
// Reported only for the SDL device, taking its answer from the SDL back end.
bool plat_SoundSilent() { return plat_SoundIsOpen() && gDevice == &kPlatSoundDeviceSdl && plat_SoundSdlSilent(); }
int32_t plat_SoundOutputRate() { return gMixer.rate; }

int32_t plat_SoundGetMasterVolume(int32_t* attenuation) {
  if (!attenuation) return kPlatSoundErrInvalidParam;
  *attenuation = gMixer.masterVolume;
  return kPlatSoundOk;
}

int32_t plat_SoundSetMasterVolume(int32_t attenuation) {
  // Values outside 0..-10000 are refused, not clamped.
  if (attenuation < -10000 || attenuation > 0) return kPlatSoundErrInvalidParam;
  Locked lock;
  gMixer.masterVolume = attenuation;
  gMixer.masterGain = GainOf(attenuation);
  return kPlatSoundOk;
}

// Clears *buffer first, so every failure after that leaves it null. The bytes start as silence
// (0x80 for 8-bit, 0 for 16-bit), and frames stay 0 until the first Unlock, so Play has no effect
// before then.
int32_t plat_SoundBufferCreate(const PlatWaveFormat* format, uint32_t bytes, PlatSoundBuffer** buffer) {
  if (!buffer) return kPlatSoundErrInvalidParam;
  *buffer = nullptr;
  if (!format || bytes == 0) return kPlatSoundErrInvalidParam;
  if (!plat_SoundIsOpen()) return kPlatSoundErrNoDevice;
  if (!Playable(format)) return kPlatSoundErrBadFormat;
  auto* b = new (std::nothrow) PlatSoundBuffer();
  if (!b) return kPlatSoundErrNoMemory;
  try {
    b->bytes.assign(bytes, format->bitsPerSample == 8 ? 0x80 : 0);
  } catch (const std::bad_alloc&) {
    delete b;
    return kPlatSoundErrNoMemory;
  }
  b->format = *format;
  b->frequency = static_cast<int32_t>(format->samplesPerSec);
  {
    Locked lock;
    gMixer.buffers.push_back(b);
  }
  *buffer = b;
  return kPlatSoundOk;
}

void plat_SoundBufferRelease(PlatSoundBuffer* buffer) {
  if (!buffer) return;
  {
    Locked lock;
    auto& v = gMixer.buffers;
    // Removed from the mixer's list under the lock before it is freed, so plat_SoundMix no longer
    // reaches it.
    v.erase(std::remove(v.begin(), v.end(), buffer), v.end());
  }
  delete buffer;
}

void plat_SoundBufferSetLabel(PlatSoundBuffer* buffer, const char* label) {
  if (buffer) buffer->label = label ? label : "";
}

// Hands out the byte storage directly, without the device lock; what is written reaches the mix
// only after Unlock converts it.
int32_t plat_SoundBufferLock(PlatSoundBuffer* buffer, void** data, uint32_t* bytes) {
  if (!buffer || !data || !bytes) return kPlatSoundErrInvalidParam;
  *data = buffer->bytes.data();
  *bytes = static_cast<uint32_t>(buffer->bytes.size());
  return kPlatSoundOk;
}

// Recounts the whole frames, rebuilds the float samples under the lock and rewinds a position that
// would now lie past the end; on an allocation failure the buffer is left empty.
int32_t plat_SoundBufferUnlock(PlatSoundBuffer* buffer) {
  if (!buffer) return kPlatSoundErrInvalidParam;
  Locked lock;
  // 1000 bytes of 16-bit stereo (blockAlign 4) make 250 frames; a trailing partial frame is
  // ignored.
  buffer->frames = static_cast<uint32_t>(buffer->bytes.size() / buffer->format.blockAlign);
  try {
    Convert(buffer);
  } catch (const std::bad_alloc&) {
    buffer->frames = 0;
    buffer->samples.clear();
    return kPlatSoundErrNoMemory;
  }
  if ((buffer->position >> 32) >= buffer->frames) buffer->position = 0;
  return kPlatSoundOk;
}

// The position is kept, so play after stop resumes; a buffer with no frames is not started, but
// the call still succeeds.
int32_t plat_SoundBufferPlay(PlatSoundBuffer* buffer, bool loop) {
  if (!buffer) return kPlatSoundErrInvalidParam;
  Locked lock;
  buffer->looping = loop;
  buffer->playing = buffer->frames > 0;
  Note(buffer, loop ? "loop" : "play", 0);
  return kPlatSoundOk;
}

int32_t plat_SoundBufferStop(PlatSoundBuffer* buffer) {
  if (!buffer) return kPlatSoundErrInvalidParam;
  Locked lock;
  buffer->playing = false;
  Note(buffer, "stop", 0);
  return kPlatSoundOk;
}

int32_t plat_SoundBufferSetPosition(PlatSoundBuffer* buffer, uint32_t byteOffset) {
  if (!buffer) return kPlatSoundErrInvalidParam;
  // Byte offsets round down to a frame. Frame 0 is accepted even for an empty buffer; any other
  // frame must lie within the buffer.
  uint32_t frame = byteOffset / buffer->format.blockAlign;
  if (frame >= buffer->frames && frame != 0) return kPlatSoundErrInvalidParam;
  Locked lock;
  buffer->position = static_cast<uint64_t>(frame) << 32;
  return kPlatSoundOk;
}

int32_t plat_SoundBufferGetPosition(PlatSoundBuffer* buffer, uint32_t* byteOffset) {
  if (!buffer || !byteOffset) return kPlatSoundErrInvalidParam;
  Locked lock;
  *byteOffset = static_cast<uint32_t>(buffer->position >> 32) * buffer->format.blockAlign;
  return kPlatSoundOk;
}

int32_t plat_SoundBufferGetStatus(PlatSoundBuffer* buffer, uint32_t* status) {
  if (!buffer || !status) return kPlatSoundErrInvalidParam;
  Locked lock;
  *status = 0;
  if (buffer->playing) *status = kPlatSoundStatusPlaying | (buffer->looping ? kPlatSoundStatusLooping : 0u);
  return kPlatSoundOk;
}

int32_t plat_SoundBufferSetVolume(PlatSoundBuffer* buffer, int32_t attenuation) {
  if (!buffer || attenuation < -10000 || attenuation > 0) return kPlatSoundErrInvalidParam;
  Locked lock;
  buffer->volume = attenuation;
  UpdateGains(buffer);
  Note(buffer, "volume", attenuation);
  return kPlatSoundOk;
}

int32_t plat_SoundBufferGetVolume(PlatSoundBuffer* buffer, int32_t* attenuation) {
  if (!buffer || !attenuation) return kPlatSoundErrInvalidParam;
  *attenuation = buffer->volume;
  return kPlatSoundOk;
}

int32_t plat_SoundBufferSetPan(PlatSoundBuffer* buffer, int32_t pan) {
  if (!buffer || pan < -10000 || pan > 10000) return kPlatSoundErrInvalidParam;
  Locked lock;
  buffer->pan = pan;
  UpdateGains(buffer);
  return kPlatSoundOk;
}

int32_t plat_SoundBufferGetPan(PlatSoundBuffer* buffer, int32_t* pan) {
  if (!buffer || !pan) return kPlatSoundErrInvalidParam;
  *pan = buffer->pan;
  return kPlatSoundOk;
}

int32_t plat_SoundBufferSetFrequency(PlatSoundBuffer* buffer, int32_t hertz) {
  if (!buffer || hertz < kPlatSoundMinFrequency || hertz > kPlatSoundMaxFrequency) return kPlatSoundErrInvalidParam;
  Locked lock;
  buffer->frequency = hertz;
  Note(buffer, "frequency", hertz);
  return kPlatSoundOk;
}

int32_t plat_SoundBufferGetFrequency(PlatSoundBuffer* buffer, int32_t* hertz) {
  if (!buffer || !hertz) return kPlatSoundErrInvalidParam;
  *hertz = buffer->frequency;
  return kPlatSoundOk;
}

int32_t plat_SoundStreamCreate(int32_t rate, int32_t channels, PlatSoundPull pull, void* context,
                               PlatSoundStream** stream) {
  if (!stream) return kPlatSoundErrInvalidParam;
  *stream = nullptr;
  // As with buffers, *stream is cleared first; the stream's first block is pulled on its first
  // mix.
  if (!pull || (channels != 1 && channels != 2) || rate < kPlatSoundMinFrequency || rate > kPlatSoundMaxFrequency) {
    return kPlatSoundErrInvalidParam;
  }
  if (!plat_SoundIsOpen()) return kPlatSoundErrNoDevice;
  auto* s = new (std::nothrow) PlatSoundStream();
  if (!s) return kPlatSoundErrNoMemory;
  s->rate = rate;
  s->channels = channels;
  s->pull = pull;
  s->context = context;
  s->block.assign(static_cast<size_t>(kStreamBlockFrames) * channels, 0);
  {
    Locked lock;
    gMixer.streams.push_back(s);
  }
  *stream = s;
  return kPlatSoundOk;
}

void plat_SoundStreamRelease(PlatSoundStream* stream) {
  if (!stream) return;
  {
    Locked lock;
    auto& v = gMixer.streams;
    v.erase(std::remove(v.begin(), v.end(), stream), v.end());
  }
  delete stream;
}

void plat_SoundStreamSetGain(PlatSoundStream* stream, float gain) {
  if (!stream) return;
  Locked lock;
  // Gains outside 0..1 are clamped, not refused.
  stream->gain = std::clamp(gain, 0.0f, 1.0f);
}

bool plat_SoundStreamActive(PlatSoundStream* stream) {
  if (!stream) return false;
  Locked lock;
  // Stays active until both held frames have played out after the pull ended.
  return stream->framesLeft > 0;
}

// Null while the mixer is closed.
const PlatSoundDevice* plat_SoundOpenDevice() { return gMixer.openCount > 0 ? gDevice : nullptr; }
