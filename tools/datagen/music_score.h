// Sample data: the scores of the ten race tracks. Each track is a song of its own (key, tempo,
// groove, chords, melodies and instruments) laid out in sections (an opening, the theme, its answer,
// a bridge, a breakdown, the theme lifted a step, a return and an ending) and written out as timed
// notes for the voices (music_voices.h). The last song, which the last level's race hears alone,
// runs on after the lift: a second bridge, a breakdown that recalls the theme slowly, and the theme
// lifted once more, in harmony. The same track number always gives the same score.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

// Who plays a note.
enum MusicPart : int32_t {
  kPartKick,
  kPartSnare,
  kPartClosedHat,
  kPartOpenHat,
  kPartCrash,
  kPartTom,
  kPartBass,
  kPartPad,
  kPartStab,
  kPartArp,
  kPartLead,
  kPartLeadB,  // the bridge's and the lift's second melody instrument
  kPartCount,
};

enum MusicWave : int32_t { kWaveSine, kWaveTriangle, kWaveSaw, kWaveSquare, kWavePulse };

// A tonal instrument: two detuned oscillators through a low-pass whose cutoff follows the envelope.
struct MusicPatch {
  MusicWave wave = kWaveSaw;
  float attack = 0.005f, decay = 0.2f, sustain = 0.6f, release = 0.08f;  // seconds, level 0..1
  float cutoff = 2000;      // Hz with the envelope at rest
  float cutoffRise = 2;     // the cutoff's factor at the envelope's peak
  float resonance = 0.3f;   // 0 (none) .. 0.9
  float detune = 0;         // cents between the two oscillators
  float vibrato = 0;        // semitones, after a quarter second
  float gain = 1;
};

enum MusicSection : int32_t {
  kSectionIntro,
  kSectionTheme,
  kSectionAnswer,
  kSectionBridge,
  kSectionBreakdown,
  kSectionLift,    // the theme again, transposed up
  kSectionClimax,  // the theme lifted once more, the lead in sixths, the arp all through
  kSectionOutro,
  kSectionEnd,     // the last chord, left to ring out
};

// The least a song lasts, its ending's ring included. The last level's race hears the last track
// alone, so that one lasts a slow race (four laps, the set-up and the countdown) by itself.
constexpr double kRaceSongSeconds = 216, kLastRaceSongSeconds = 305;

struct MusicSong {
  int32_t tonic = 45;   // MIDI key of the bass's root
  bool minor = false;
  double bpm = 140;
  double seconds = kRaceSongSeconds;
  int32_t groove = 0;   // 0..3: the drum and bass patterns
  int32_t lift = 2;     // semitones the lift and what follows it are raised
  uint32_t seed = 1;    // melodies
  float busy = 0.5f;    // 0..1: how many short notes the melodies take
  bool stabs = false;   // the theme's chords as short stabs (else a held pad)
  std::array<int32_t, 4> verse{}, bridge{};  // scale degrees of the chords, one a bar
  MusicPatch bass, pad, stab, arp, lead, leadB;
};

struct MusicNote {
  double beat = 0, beats = 0;  // start and length (quarter notes)
  int32_t key = 0;             // MIDI key (tonal parts)
  float velocity = 1;
  MusicPart part = kPartKick;
};

struct MusicBlock {
  MusicSection kind = kSectionIntro;
  int32_t firstBar = 0, bars = 0, transpose = 0;
};

struct MusicScore {
  MusicSong song;
  std::vector<MusicBlock> blocks;
  std::vector<MusicNote> notes;
  double beats = 0;  // the whole song, the ending's ring included
};

constexpr int32_t kRaceSongs = 10;

// Track 1 .. kRaceSongs.
MusicSong RaceSong(int32_t track);
MusicScore RaceScore(int32_t track);
