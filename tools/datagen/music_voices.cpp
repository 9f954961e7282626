/*
 * Renders one score note at a time into a mono float mix at a given sample rate. VoicePlay scales
 * the part's mix level by the note's velocity, then sends the six tonal parts to Tonal with the
 * song's matching patch and every other part to Drum. Both convert the note's beat to a start
 * frame using the song's tempo, grow the buffer with zeros as needed and add into it, so notes may
 * come in any order and overlapping notes sum. Tonal runs one or two band-limited oscillators
 * through a low-pass whose cutoff follows the note's envelope. Drum shapes seeded noise and swept
 * sines.
 */
#include "tools/datagen/music_voices.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/raster.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each part's place in the mix.
constexpr float kPartLevel[kPartCount] = {0.7f, 0.36f, 0.11f, 0.1f, 0.13f, 0.45f, 0.45f, 0.28f, 0.24f, 0.16f, 0.42f, 0.36f};

// Key 69 is 440 Hz and each key is a semitone, so key 57 gives 220 Hz.
double KeyHertz(int32_t key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// The correction that takes the step out of a naive edge (t the phase 0..1, dt its advance).
double PolyBlep(double t, double dt) {
  // Inside one advance after the wrap, t/dt runs 0..1 and the result rises from -1 to 0; inside
  // one advance before it, the result rises from 0 to 1; elsewhere nothing is corrected.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Wave(MusicWave wave, double t, double dt) {
  switch (wave) {
    case kWaveSine:
      return std::sin(2.0 * kPi * t);
    case kWaveTriangle:
      return 4.0 * std::fabs(t - 0.5) - 1.0;
    case kWaveSaw:
      return 2.0 * t - 1.0 - PolyBlep(t, dt);
    case kWaveSquare:
      // The square rises at phase 0 and falls at 0.5; shifting the phase by 0.5 puts the falling
      // edge at the wrap, so the same correction applies there with the opposite sign. The pulse
      // falls at 0.25, hence its shift of 0.75.
      return (t < 0.5 ? 1.0 : -1.0) + PolyBlep(t, dt) - PolyBlep(std::fmod(t + 0.5, 1.0), dt);
    case kWavePulse:
      return (t < 0.25 ? 1.0 : -1.0) + PolyBlep(t, dt) - PolyBlep(std::fmod(t + 0.75, 1.0), dt);
  }
  return 0.0;
}

// A state-variable low-pass (trapezoidal, so stable at any cutoff below half the rate).
struct LowPass {
  double a1 = 0, a2 = 0, a3 = 0, s1 = 0, s2 = 0;
  void Set(double hertz, double resonance, uint32_t rate) {
    // The cutoff is capped at 0.42 of the rate so tan stays finite, e.g. 9261 Hz at 22050 Hz.
    // Resonance 0 gives damping k 2; resonance 0.9 gives 0.2.
    const double g = std::tan(kPi * std::min(hertz, rate * 0.42) / rate), k = 2.0 - 2.0 * resonance;
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
  }
  // s1 and s2 carry the two integrators between calls, so each note needs its own LowPass.
  double Step(double x) {
    const double v3 = x - s2, v1 = a1 * s1 + a2 * v3, v2 = s2 + a2 * s1 + a3 * v3;
    s1 = 2.0 * v1 - s1;
    s2 = 2.0 * v2 - s2;
    return v2;
  }
};

void Grow(std::vector<float>& mix, size_t frames) {
  if (mix.size() < frames) mix.resize(frames, 0.0f);
}

// At 140 bpm and 22050 Hz, beat 1 starts at 60 / 140 * 22050 = 9450 frames.
size_t StartFrame(const MusicSong& song, const MusicNote& note, uint32_t rate) {
  return static_cast<size_t>(std::llround(note.beat * 60.0 / song.bpm * rate));
}

void Tonal(std::vector<float>& mix, uint32_t rate, const MusicSong& song, const MusicNote& note, const MusicPatch& p,
           float level) {
  // A one-beat note at 120 bpm gates for 0.5 s; with a 0.08 s release it spans 0.58 * 22050 =
  // 12789 frames.
  const double gate = note.beats * 60.0 / song.bpm;
  const size_t start = StartFrame(song, note, rate), frames = static_cast<size_t>((gate + p.release) * rate);
  Grow(mix, start + frames);
  const double hertz = KeyHertz(note.key), spread = std::pow(2.0, p.detune / 1200.0);
  // The second oscillator starts at another phase so the pair does not begin in step.
  double phase1 = 0, phase2 = 0.37;
  LowPass filter;
  double env = 0, released = -1;
  // The attack is a linear ramp over attack * rate frames (at least one); the decay then falls
  // exponentially toward sustain with a time constant of decay seconds (at least 1 ms).
  const double attackStep = 1.0 / std::max(1.0, static_cast<double>(p.attack) * rate);
  const double decayFactor = std::exp(-1.0 / (std::max(0.001f, p.decay) * rate));
  bool attacking = true;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    if (t < gate) {
      if (attacking) {
        env += attackStep;
        if (env >= 1.0) env = 1.0, attacking = false;
      } else {
        env = p.sustain + (env - p.sustain) * decayFactor;
      }
    } else {
      // The release starts from whatever level the gate ended on, even mid-attack, and falls
      // linearly to zero over release seconds.
      if (released < 0) released = env;
      env = released * std::max(0.0, 1.0 - (t - gate) / p.release);
    }
    // Coefficients are refreshed every 32 frames; the cutoff goes from cutoff at envelope 0 to
    // cutoff * cutoffRise at envelope 1.
    if (i % 32 == 0) filter.Set(p.cutoff * (1.0 + (p.cutoffRise - 1.0) * env), p.resonance, rate);
    // Past a quarter second the vibrato depth ramps up over half a second, then swings at 5.5 Hz.
    const double bend = p.vibrato > 0 && t > 0.25 ? std::pow(2.0, p.vibrato * std::min(1.0, (t - 0.25) * 2.0) *
                                                                   std::sin(2.0 * kPi * 5.5 * t) / 12.0)
                                                   : 1.0;
    const double dt1 = hertz * bend / rate;
    double v = Wave(p.wave, phase1, dt1);
    phase1 = std::fmod(phase1 + dt1, 1.0);
    // With no detune one oscillator plays at full level; otherwise the two are averaged.
    if (p.detune != 0) {
      const double dt2 = dt1 * spread;
      v = 0.5 * (v + Wave(p.wave, phase2, dt2));
      phase2 = std::fmod(phase2 + dt2, 1.0);
    }
    mix[start + i] += static_cast<float>(filter.Step(v) * env * level);
  }
}

// Drum hits: shapes of noise and swept sines with a fade over their last fifth.
void Drum(std::vector<float>& mix, uint32_t rate, const MusicSong& song, const MusicNote& note, float level) {
  const size_t start = StartFrame(song, note, rate);
  // The seed comes from the start frame and part, so a hit always renders the same noise.
  DataRandom random{static_cast<uint32_t>(start) * 747796405u + static_cast<uint32_t>(note.part)};
  double seconds = 0.3;
  switch (note.part) {
    case kPartKick: seconds = 0.55; break;
    case kPartSnare: seconds = 0.35; break;
    case kPartClosedHat: seconds = 0.1; break;
    case kPartOpenHat: seconds = 0.5; break;
    case kPartCrash: seconds = 2.5; break;
    default: seconds = 0.5; break;
  }
  const size_t frames = static_cast<size_t>(seconds * rate);
  Grow(mix, start + frames);
  double phase = 0, n1 = 0, n2 = 0, tone = 0;
  const double toneHertz = note.part == kPartTom ? KeyHertz(note.key) : 0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double noise = random.Unit() * 2.0 - 1.0;
    // Differencing white noise tilts it toward the highs; the second difference is brighter still.
    const double high = noise - n1, higher = noise - 2.0 * n1 + n2;  // first and second differences
    n2 = n1;
    n1 = noise;
    double v = 0;
    switch (note.part) {
      case kPartKick:
        // The kick's pitch falls from 160 Hz toward 48 Hz with a 35 ms time constant.
        phase += (48.0 + 112.0 * std::exp(-t / 0.035)) / rate;
        v = std::sin(2.0 * kPi * phase) * std::exp(-t / 0.3) * std::min(1.0, t / 0.002) + noise * std::exp(-t / 0.002) * 0.3;
        break;
      case kPartSnare:
        tone = 0.55 * std::exp(-t / 0.06) * (std::sin(2.0 * kPi * 185.0 * t) + 0.6 * std::sin(2.0 * kPi * 330.0 * t));
        v = tone + 0.7 * high * std::exp(-t / 0.11);
        break;
      case kPartClosedHat:
        v = higher * std::exp(-t / 0.022);
        break;
      case kPartOpenHat:
        v = higher * std::exp(-t / 0.16);
        break;
      case kPartCrash:
        v = (0.6 * higher + 0.4 * high) * std::exp(-t / 0.6) * std::min(1.0, t / 0.004);
        break;
      default:  // a tom, at its key with a falling start
        phase += toneHertz * (1.0 + 0.6 * std::exp(-t / 0.04)) / rate;
        v = std::sin(2.0 * kPi * phase) * std::exp(-t / 0.2) * std::min(1.0, t / 0.002);
        break;
    }
    // The tail stays 1 until the last fifth of the frames, then falls linearly toward zero.
    const double tail = std::min(1.0, static_cast<double>(frames - i) / (frames * 0.2));
    mix[start + i] += static_cast<float>(v * tail * level);
  }
}

}  // namespace

void VoicePlay(std::vector<float>& mix, uint32_t rate, const MusicSong& song, const MusicNote& note) {
  const float level = kPartLevel[note.part] * note.velocity;
  switch (note.part) {
    case kPartBass: return Tonal(mix, rate, song, note, song.bass, level * song.bass.gain);
    case kPartPad: return Tonal(mix, rate, song, note, song.pad, level * song.pad.gain);
    case kPartStab: return Tonal(mix, rate, song, note, song.stab, level * song.stab.gain);
    case kPartArp: return Tonal(mix, rate, song, note, song.arp, level * song.arp.gain);
    case kPartLead: return Tonal(mix, rate, song, note, song.lead, level * song.lead.gain);
    case kPartLeadB: return Tonal(mix, rate, song, note, song.leadB, level * song.leadB.gain);
    default: return Drum(mix, rate, song, note, level);
  }
}
