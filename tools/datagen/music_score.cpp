#include "tools/datagen/music_score.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "tools/datagen/raster.h"

namespace {

constexpr int32_t kStepsPerBar = 16;  // sixteenth notes
constexpr double kStep = 0.25;        // beats
constexpr int32_t kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int32_t kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// Sixteen steps of a bar: 'x' strikes (upper case louder); for the bass 'r' root, 'o' its octave,
// 'f' its fifth.
struct Groove {
  std::string_view kick, snare, hat, openHat, bass, stab;
};
constexpr Groove kGrooves[4] = {
    // Four on the floor with off-beat open hats and a running bass.
    {"x...x...x...x...", "....X.......X...", "x.x.x.x.x.x.x.x.", "..x...x...x...x.", "r.ro.rr.r.ro.rfo",
     "..x...x...x...x."},
    // A rock beat with a pushed bass.
    {"x.....x.x.......", "....X.......X..x", "x.x.x.x.x.x.x.x.", "..............x.", "r..r..r.r..r..fo",
     "x..x..x...x..x.."},
    // A broken beat over sixteenth hats.
    {"x.x.......x..x..", "....X..x.x..X...", "xxxxxxxxxxxxxxxx", "", "r.....rr..r..o.f", "x.....x...x....."},
    // Half time: the snare on three, a bouncing bass.
    {"x......x..x.....", "........X.......", "x.xxx.xxx.xxx.xx", "......x.........", "r.r.....r.rf..o.",
     "..x..x....x..x.."},
};

// Sound sets the songs draw on.
constexpr MusicPatch kBasses[4] = {
    {kWaveSaw, 0.003f, 0.15f, 0.7f, 0.05f, 280, 4.0f, 0.4f, 6, 0, 1.0f},
    {kWaveSquare, 0.003f, 0.2f, 0.6f, 0.05f, 380, 3.0f, 0.2f, 0, 0, 0.8f},
    {kWaveTriangle, 0.004f, 0.3f, 0.8f, 0.06f, 1400, 1.0f, 0.0f, 0, 0, 1.3f},
    {kWaveSaw, 0.002f, 0.1f, 0.25f, 0.05f, 220, 8.0f, 0.55f, 0, 0, 1.1f},
};
constexpr MusicPatch kPads[3] = {
    {kWaveSaw, 0.18f, 0.5f, 0.8f, 0.4f, 1100, 1.4f, 0.1f, 14, 0, 0.32f},
    {kWaveSquare, 0.12f, 0.6f, 0.7f, 0.5f, 900, 1.5f, 0.2f, 9, 0, 0.3f},
    {kWaveTriangle, 0.25f, 0.5f, 0.9f, 0.6f, 2500, 1.0f, 0.0f, 10, 0, 0.45f},
};
constexpr MusicPatch kStabs[2] = {
    {kWaveSaw, 0.002f, 0.14f, 0.0f, 0.06f, 1400, 3.0f, 0.3f, 12, 0, 0.45f},
    {kWavePulse, 0.002f, 0.1f, 0.1f, 0.05f, 2000, 2.0f, 0.2f, 6, 0, 0.4f},
};
constexpr MusicPatch kArps[2] = {
    {kWaveSquare, 0.002f, 0.09f, 0.1f, 0.05f, 2200, 2.0f, 0.3f, 0, 0, 0.35f},
    {kWaveSaw, 0.002f, 0.12f, 0.05f, 0.06f, 1600, 3.0f, 0.5f, 5, 0, 0.3f},
};
constexpr MusicPatch kLeads[5] = {
    {kWaveSaw, 0.01f, 0.3f, 0.7f, 0.1f, 2400, 1.6f, 0.3f, 8, 0.18f, 0.6f},
    {kWaveSquare, 0.01f, 0.25f, 0.6f, 0.1f, 3000, 1.3f, 0.2f, 5, 0.22f, 0.5f},
    {kWavePulse, 0.005f, 0.2f, 0.65f, 0.12f, 2800, 1.5f, 0.25f, 10, 0.15f, 0.55f},
    {kWaveTriangle, 0.004f, 0.35f, 0.35f, 0.15f, 4000, 1.0f, 0.0f, 7, 0.12f, 0.9f},
    {kWaveSaw, 0.002f, 0.18f, 0.3f, 0.1f, 1800, 3.0f, 0.5f, 14, 0.1f, 0.6f},
};

struct SongRow {
  int32_t tonic;
  bool minor;
  double bpm;
  int32_t groove, lift;
  float busy;
  bool stabs;
  std::array<int32_t, 4> verse, bridge;
  int32_t bass, pad, stab, arp, lead, leadB;
};
constexpr SongRow kSongs[kRaceSongs] = {
    {45, true, 140, 0, 2, 0.6f, false, {0, 5, 2, 6}, {3, 5, 6, 6}, 0, 0, 0, 0, 0, 3},  // A minor
    {38, false, 128, 1, 2, 0.5f, true, {0, 4, 5, 3}, {3, 4, 2, 5}, 1, 1, 1, 1, 1, 4},  // D major
    {42, true, 150, 2, 1, 0.7f, true, {0, 6, 5, 6}, {5, 6, 3, 4}, 3, 2, 0, 1, 2, 0},   // F sharp minor
    {48, false, 118, 3, 3, 0.4f, false, {0, 3, 4, 3}, {5, 2, 3, 4}, 2, 0, 1, 0, 3, 1}, // C major
    {43, true, 160, 0, 2, 0.45f, true, {0, 3, 6, 2}, {5, 6, 4, 4}, 0, 1, 0, 1, 4, 2},  // G minor
    {40, false, 134, 2, 2, 0.65f, false, {5, 3, 0, 4}, {3, 4, 5, 5}, 3, 2, 1, 0, 2, 1}, // E major
    {46, false, 112, 1, 1, 0.35f, false, {0, 5, 3, 4}, {2, 5, 3, 4}, 2, 0, 1, 1, 1, 3}, // B flat major
    {37, true, 145, 3, 2, 0.55f, true, {0, 5, 6, 0}, {3, 4, 5, 6}, 1, 2, 0, 0, 0, 4},  // C sharp minor
    {41, false, 124, 0, 2, 0.5f, true, {0, 4, 3, 4}, {5, 3, 1, 4}, 3, 0, 1, 1, 2, 0},  // F major
    {47, true, 155, 1, 1, 0.6f, false, {0, 6, 5, 4}, {5, 6, 0, 0}, 0, 1, 0, 0, 1, 2},  // B minor
};

int32_t Mod(int32_t a, int32_t n) { return ((a % n) + n) % n; }

// Semitones of a scale degree above the tonic (degrees below 0 and past 6 change octave).
int32_t DegreeKey(const MusicSong& s, int32_t degree) {
  const int32_t* scale = s.minor ? kMinor : kMajor;
  const int32_t octave = (degree - Mod(degree, 7)) / 7;
  return scale[Mod(degree, 7)] + 12 * octave;
}

// The chord tone (root, third or fifth of `chord`) nearest to a degree.
int32_t NearestChordTone(int32_t degree, int32_t chord) {
  for (int32_t d = 0; d < 4; ++d)
    for (int32_t candidate : {degree - d, degree + d}) {
      const int32_t rel = Mod(candidate - chord, 7);
      if (rel == 0 || rel == 2 || rel == 4) return candidate;
    }
  return degree;
}

struct MelodyNote {
  int32_t step, steps, degree;
};
using Melody = std::vector<MelodyNote>;

// Rhythm cells of one beat; the first ones are plain, the later ones busier.
constexpr std::string_view kCells[] = {"x...", "x.x.", "..x.", "x..x", "x.xx", "xx.x", "xxx.", "xxxx"};

// Eight bars of melody over a four-bar progression: a two-bar motif, its variant ending open, the
// motif again and a variant that comes home to the root.
Melody Compose(uint32_t seed, float busy, const std::array<int32_t, 4>& chords) {
  DataRandom random{seed * 2654435761u + 17};
  const int32_t plain = 3, cells = static_cast<int32_t>(std::size(kCells));
  auto cell = [&]() {
    const int32_t reach = plain + static_cast<int32_t>(busy * (cells - plain) + 0.5f);
    return kCells[random.Next() % static_cast<uint32_t>(reach)];
  };
  std::vector<int32_t> onsets;  // the motif's steps 0..31
  for (int32_t beat = 0; beat < 8; ++beat) {
    const std::string_view c = beat == 0 ? std::string_view("x...") : cell();
    if (beat != 0 && beat != 4 && random.Unit() < 0.12f) continue;  // a breath
    for (int32_t i = 0; i < 4; ++i)
      if (c[static_cast<size_t>(i)] == 'x') onsets.push_back(beat * 4 + i);
  }
  constexpr int32_t kSteps[] = {-2, -1, -1, -1, 0, 1, 1, 1, 2, 3, -3, 4};
  std::vector<int32_t> walk;
  int32_t degree = 4 + static_cast<int32_t>(random.Next() % 3);
  for (size_t i = 0; i < onsets.size(); ++i) {
    degree += kSteps[random.Next() % std::size(kSteps)];
    if (degree < 0 || degree > 11) degree = std::clamp(degree, 0, 11) + (degree < 0 ? 2 : -2);
    walk.push_back(degree);
  }
  Melody out;
  // Bars 0-1 (or 4-5): the motif; bars 2-3 (6-7): its first bar again (a step higher when coming
  // home) and a held last note.
  auto place = [&](int32_t bar0, bool home) {
    for (int32_t half = 0; half < 2; ++half) {
      const int32_t from = (bar0 + half * 2) * kStepsPerBar;
      for (size_t i = 0; i < onsets.size(); ++i) {
        if (half == 1 && onsets[i] >= kStepsPerBar) break;
        const int32_t step = from + onsets[i];
        const int32_t next = i + 1 < onsets.size() && !(half == 1 && onsets[i + 1] >= kStepsPerBar)
                                 ? from + onsets[i + 1]
                                 : from + (half == 1 ? kStepsPerBar : 2 * kStepsPerBar);
        int32_t d = walk[i] + (half == 1 && home ? 1 : 0);
        const int32_t chord = chords[static_cast<size_t>((step / kStepsPerBar) % 4)];
        if (step % 4 == 0) d = NearestChordTone(d, chord);
        out.push_back({step, std::max(1, std::min(next - step, 6)), d});
      }
      // The phrase's last note, held: open (near where the line was) or home (the tonic above).
      if (half == 1) out.push_back({from + kStepsPerBar, 10, NearestChordTone(home ? 7 : walk.back() + 1, chords[3])});
    }
  };
  place(0, false);
  place(4, true);
  return out;
}

// The tune a third higher, its notes on the beat moved onto the chord: a section's second time round.
Melody Raised(const Melody& m, const std::array<int32_t, 4>& chords) {
  Melody out = m;
  for (MelodyNote& n : out) {
    n.degree += 2;
    if (n.step % 4 == 0) n.degree = NearestChordTone(n.degree, chords[static_cast<size_t>((n.step / kStepsPerBar) % 4)]);
  }
  return out;
}

// The tune at half speed: its first four bars take eight, each chord under them lasting two bars.
Melody Slowed(const Melody& m) {
  Melody out = m;
  for (MelodyNote& n : out) n.step *= 2, n.steps *= 2;
  return out;
}

struct Writer {
  MusicScore& score;
  DataRandom random{1};
  void Add(MusicPart part, double beat, double beats, int32_t key, float velocity) {
    score.notes.push_back({beat, beats, key, velocity, part});
  }
  // A little unevenness in the drums' strength, as a player's.
  float Human(float v) { return v * (0.88f + 0.12f * random.Unit()); }
};

int32_t LeadBase(const MusicSong& s) {
  int32_t base = s.tonic + 12;
  while (base < 57) base += 12;
  return base;
}

// Three chord tones, close together above the bass.
std::array<int32_t, 3> Voicing(const MusicSong& s, int32_t chord, int32_t transpose) {
  std::array<int32_t, 3> keys{};
  for (int32_t i = 0; i < 3; ++i) {
    int32_t k = s.tonic + 12 + DegreeKey(s, chord + 2 * i);
    while (k >= s.tonic + 26) k -= 12;
    keys[static_cast<size_t>(i)] = k + transpose;
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

int32_t BassKey(const MusicSong& s, int32_t chord, char role, int32_t transpose) {
  int32_t k = s.tonic + DegreeKey(s, chord);
  if (k > s.tonic + 7) k -= 12;
  if (role == 'o') k += 12;
  if (role == 'f') k = s.tonic + DegreeKey(s, chord + 4) - (k < s.tonic ? 12 : 0);
  return k + transpose;
}

// The groove's drums up to a step (where a fill takes over).
void Drums(Writer& w, const Groove& g, double bar, int32_t toStep, bool kick, bool snare, bool hats, bool openHats) {
  for (int32_t i = 0; i < toStep; ++i) {
    const double beat = bar * 4 + i * kStep;
    const auto at = [i](std::string_view p) { return p.size() > static_cast<size_t>(i) ? p[static_cast<size_t>(i)] : '.'; };
    if (kick && at(g.kick) != '.') w.Add(kPartKick, beat, kStep, 0, w.Human(1.0f));
    if (snare && at(g.snare) != '.') w.Add(kPartSnare, beat, kStep, 0, w.Human(at(g.snare) == 'X' ? 1.0f : 0.45f));
    if (openHats && at(g.openHat) != '.') {
      w.Add(kPartOpenHat, beat, 2 * kStep, 0, w.Human(0.7f));
    } else if (hats && at(g.hat) != '.') {
      w.Add(kPartClosedHat, beat, kStep, 0, w.Human(i % 4 == 0 ? 0.8f : i % 2 == 0 ? 0.6f : 0.4f));
    }
  }
}

// The last two beats of a section: a roll, a run down the toms, or both.
void Fill(Writer& w, double bar, int32_t kind) {
  for (int32_t i = 8; i < kStepsPerBar; ++i) {
    const double beat = bar * 4 + i * kStep;
    const float rise = 0.5f + 0.5f * static_cast<float>(i - 8) / 7.0f;
    if (kind == 0 || (kind == 2 && i < 12)) {
      if (kind == 0 || i % 2 == 0) w.Add(kPartSnare, beat, kStep, 0, w.Human(rise));
    } else {
      w.Add(kPartTom, beat, kStep, 60 - (i - 8) / 2 * 5, w.Human(rise));
    }
  }
  w.Add(kPartKick, bar * 4, kStep, 0, 1.0f);
}

void Bass(Writer& w, const MusicSong& s, const Groove& g, double bar, int32_t chord, int32_t transpose) {
  for (int32_t i = 0; i < kStepsPerBar; ++i) {
    const char role = g.bass[static_cast<size_t>(i)];
    if (role == '.') continue;
    int32_t length = 1;
    while (i + length < kStepsPerBar && length < 4 && g.bass[static_cast<size_t>(i + length)] == '.') ++length;
    w.Add(kPartBass, bar * 4 + i * kStep, length * kStep * 0.9, BassKey(s, chord, role, transpose), i % 4 == 0 ? 1.0f : 0.85f);
  }
}

void Pad(Writer& w, const MusicSong& s, double beat, double beats, int32_t chord, int32_t transpose, float velocity) {
  for (int32_t k : Voicing(s, chord, transpose)) w.Add(kPartPad, beat, beats, k, velocity);
}

void Stabs(Writer& w, const MusicSong& s, const Groove& g, double bar, int32_t chord, int32_t transpose) {
  for (int32_t i = 0; i < kStepsPerBar; ++i)
    if (g.stab[static_cast<size_t>(i)] == 'x')
      for (int32_t k : Voicing(s, chord, transpose)) w.Add(kPartStab, bar * 4 + i * kStep, 1.5 * kStep, k + 12, 0.9f);
}

void Arp(Writer& w, const MusicSong& s, double bar, int32_t chord, int32_t transpose, int32_t groove) {
  const std::array<int32_t, 3> v = Voicing(s, chord, transpose);
  const int32_t tones[6] = {v[0] + 12, v[1] + 12, v[2] + 12, v[0] + 24, v[1] + 24, v[2] + 24};
  constexpr int32_t kOrders[2][8] = {{0, 1, 2, 3, 4, 5, 4, 3}, {0, 2, 1, 3, 5, 4, 3, 1}};
  for (int32_t i = 0; i < kStepsPerBar; ++i)
    w.Add(kPartArp, bar * 4 + i * kStep, kStep * 0.8, tones[kOrders[groove % 2][i % 8]], i % 4 == 0 ? 1.0f : 0.7f);
}

void Lead(Writer& w, const MusicSong& s, MusicPart part, const Melody& m, double bar0, int32_t bars, int32_t transpose,
          int32_t octave, float velocity) {
  for (const MelodyNote& n : m) {
    if (n.step >= bars * kStepsPerBar) break;
    const int32_t steps = std::min(n.steps, bars * kStepsPerBar - n.step);
    w.Add(part, bar0 * 4 + n.step * kStep, steps * kStep * 0.92, LeadBase(s) + DegreeKey(s, n.degree) + transpose + octave,
          velocity * (n.step % 8 == 0 ? 1.0f : 0.85f));
  }
}

// The form: every song has the same order of sections; sections grow (or join) eight bars at a
// time until the song lasts its length, which differs with the tempo. The sections after the lifted
// bridge join only a song that must last longer than the others.
struct Slot {
  MusicSection kind;
  int32_t bars;
  int32_t lifts;  // how many times the song's lift raises it (the outro stays in the key it follows)
};

std::vector<MusicBlock> Form(const MusicSong& s) {
  Slot slots[] = {{kSectionIntro, 8, 0},     {kSectionTheme, 16, 0},     {kSectionAnswer, 8, 0},
                  {kSectionBridge, 8, 0},    {kSectionTheme, 16, 0},     {kSectionAnswer, 0, 0},
                  {kSectionBreakdown, 8, 0}, {kSectionLift, 16, 1},      {kSectionAnswer, 0, 1},
                  {kSectionBridge, 0, 1},    {kSectionBreakdown, 0, 1}, {kSectionClimax, 0, 2},
                  {kSectionAnswer, 0, 2},    {kSectionOutro, 8, 0}};
  constexpr int32_t kGrowth[] = {2, 8, 8, 3, 6, 5, 0, 9, 11, 10, 11, 10, 12, 9, 12, 13};
  auto seconds = [&]() {
    int32_t bars = 1;  // the ending
    for (const Slot& slot : slots) bars += slot.bars;
    return bars * 4 * 60.0 / s.bpm + 3.0;
  };
  for (int32_t grow : kGrowth) {
    if (seconds() >= s.seconds) break;
    slots[grow].bars += 8;
  }
  std::vector<MusicBlock> blocks;
  int32_t bar = 0;
  for (const Slot& slot : slots) {
    if (slot.bars == 0) continue;
    const int32_t transpose = slot.kind == kSectionOutro ? blocks.back().transpose : slot.lifts * s.lift;
    blocks.push_back({slot.kind, bar, slot.bars, transpose});
    bar += slot.bars;
  }
  blocks.push_back({kSectionEnd, bar, 1, blocks.back().transpose});
  return blocks;
}

}  // namespace

MusicSong RaceSong(int32_t track) {
  const SongRow& r = kSongs[static_cast<size_t>(std::clamp(track, 1, kRaceSongs) - 1)];
  MusicSong s;
  s.tonic = r.tonic;
  s.minor = r.minor;
  s.bpm = r.bpm;
  s.seconds = track == kRaceSongs ? kLastRaceSongSeconds : kRaceSongSeconds;
  s.groove = r.groove;
  s.lift = r.lift;
  s.seed = static_cast<uint32_t>(track) * 7919u + 3u;
  s.busy = r.busy;
  s.stabs = r.stabs;
  s.verse = r.verse;
  s.bridge = r.bridge;
  s.bass = kBasses[r.bass];
  s.pad = kPads[r.pad];
  s.stab = kStabs[r.stab];
  s.arp = kArps[r.arp];
  s.lead = kLeads[r.lead];
  s.leadB = kLeads[r.leadB];
  return s;
}

MusicScore RaceScore(int32_t track) {
  MusicScore score;
  score.song = RaceSong(track);
  const MusicSong& s = score.song;
  const Groove& g = kGrooves[s.groove];
  score.blocks = Form(s);
  Writer w{score, DataRandom{s.seed}};
  const Melody theme = Compose(s.seed, s.busy, s.verse);
  const Melody answer = Compose(s.seed + 1, std::clamp(s.busy + (s.busy < 0.5f ? 0.35f : -0.35f), 0.0f, 1.0f), s.verse);
  const Melody bridge = Compose(s.seed + 2, s.busy * 0.6f, s.bridge);
  int32_t breakdowns = 0;
  for (size_t b = 0; b < score.blocks.size(); ++b) {
    const MusicBlock& k = score.blocks[b];
    const int32_t t = k.transpose;
    if (k.kind != kSectionIntro) w.Add(kPartCrash, k.firstBar * 4.0, 4, 0, 0.9f);
    for (int32_t i = 0; i < k.bars; ++i) {
      const double bar = k.firstBar + i;
      const bool last = i == k.bars - 1, secondHalf = i >= k.bars / 2;
      const auto& chords = k.kind == kSectionBridge ? s.bridge : s.verse;
      const int32_t chord = k.kind == kSectionBreakdown ? chords[static_cast<size_t>((i / 2) % 4)] : chords[static_cast<size_t>(i % 4)];
      const int32_t fillFrom = last && k.kind != kSectionBreakdown && k.kind != kSectionEnd ? 8 : kStepsPerBar;
      switch (k.kind) {
        case kSectionIntro:
          Drums(w, g, bar, fillFrom, secondHalf || i % 2 == 0, secondHalf, true, secondHalf);
          if (secondHalf) Bass(w, s, g, bar, chord, t);
          Pad(w, s, bar * 4, 4, chord, t, 0.8f);
          if (i >= k.bars - 4) Arp(w, s, bar, chord, t, s.groove);
          break;
        case kSectionTheme:
        case kSectionAnswer:
        case kSectionLift:
        case kSectionClimax: {
          Drums(w, g, bar, fillFrom, true, true, true, true);
          Bass(w, s, g, bar, chord, t);
          const bool stabs = s.stabs != (k.kind == kSectionAnswer);
          const bool lifted = k.kind == kSectionLift || k.kind == kSectionClimax;
          if (stabs || lifted) Stabs(w, s, g, bar, chord, t);
          if (!stabs || lifted) Pad(w, s, bar * 4, 4, chord, t, stabs ? 0.6f : 0.8f);
          if (k.kind == kSectionClimax || (k.kind == kSectionLift && secondHalf)) Arp(w, s, bar, chord, t, s.groove + 1);
          break;
        }
        case kSectionBridge:
          Drums(w, g, bar, fillFrom, true, true, true, false);
          Bass(w, s, g, bar, chord, t);
          Pad(w, s, bar * 4, 4, chord, t, 0.9f);
          Arp(w, s, bar, chord, t, s.groove);
          break;
        case kSectionBreakdown:
          if (i % 2 == 0) Pad(w, s, bar * 4, 8, chord, t, 1.0f);
          Arp(w, s, bar, chord, t, s.groove);
          Drums(w, g, bar, kStepsPerBar, false, false, !secondHalf, !secondHalf);
          if (secondHalf) {
            for (int32_t q = 0; q < 4; ++q) w.Add(kPartKick, bar * 4 + q, kStep, 0, 0.9f);
            if (i % 2 == 0) w.Add(kPartBass, bar * 4, 7.5, BassKey(s, chord, 'r', t), 0.9f);
            // The build into the lift: the snare in quarters, eighths, then sixteenths.
            const int32_t every = i >= k.bars - 1 ? 1 : i >= k.bars - 2 ? 2 : 4;
            for (int32_t q = 0; q < kStepsPerBar; q += every)
              w.Add(kPartSnare, bar * 4 + q * kStep, kStep, 0, 0.35f + 0.6f * (i - k.bars / 2 + q / 16.0f) / (k.bars / 2));
          }
          break;
        case kSectionOutro:
          // The band thins out: the lead stops halfway, the snare and hats two bars from the end.
          Drums(w, g, bar, fillFrom, true, i < k.bars - 2, i < k.bars - 2, i < k.bars - 4);
          Bass(w, s, g, bar, chord, t);
          Pad(w, s, bar * 4, 4, chord, t, 0.8f);
          break;
        case kSectionEnd:
          w.Add(kPartKick, bar * 4, 1, 0, 1.0f);
          w.Add(kPartTom, bar * 4, 1, 45, 0.8f);
          w.Add(kPartBass, bar * 4, 6, BassKey(s, 0, 'r', t), 1.0f);
          Pad(w, s, bar * 4, 6, 0, t, 1.0f);
          for (int32_t key : Voicing(s, 0, t)) w.Add(kPartStab, bar * 4, 0.5, key + 12, 1.0f);
          w.Add(kPartLead, bar * 4, 5, LeadBase(s) + DegreeKey(s, 7) + t, 0.9f);
          break;
      }
      if (fillFrom < kStepsPerBar) Fill(w, bar, static_cast<int32_t>(b % 3));
    }
    // The melodies, eight bars at a time.
    for (int32_t i = 0; i < k.bars; i += 8) {
      const int32_t bars = std::min(8, k.bars - i), bar0 = k.firstBar + i;
      const bool again = i >= 8;
      switch (k.kind) {
        case kSectionTheme:
          Lead(w, s, kPartLead, again ? Raised(theme, s.verse) : theme, bar0, bars, t, 0, 1.0f);
          break;
        case kSectionAnswer:
          Lead(w, s, kPartLead, again ? Raised(answer, s.verse) : answer, bar0, bars, t, 0, 1.0f);
          break;
        case kSectionBridge:
          Lead(w, s, kPartLeadB, again ? Raised(bridge, s.bridge) : bridge, bar0, bars, t, 0, 1.0f);
          break;
        case kSectionLift:
          Lead(w, s, kPartLead, again ? Raised(theme, s.verse) : theme, bar0, bars, t, 0, 1.0f);
          Lead(w, s, kPartLeadB, again ? Raised(theme, s.verse) : theme, bar0, bars, t, -12, 0.6f);
          break;
        case kSectionClimax: {
          // The second voice a sixth under the lead: a third above it, an octave down.
          const Melody tune = again ? Raised(theme, s.verse) : theme;
          Lead(w, s, kPartLead, tune, bar0, bars, t, 0, 1.0f);
          Lead(w, s, kPartLeadB, Raised(tune, s.verse), bar0, bars, t, -12, 0.6f);
          break;
        }
        case kSectionBreakdown:
          // Heard again, the breakdown recalls the theme at half speed until its build.
          if (i == 0 && breakdowns > 0) Lead(w, s, kPartLeadB, Slowed(theme), bar0, k.bars / 2, t, 0, 0.7f);
          break;
        case kSectionOutro:
          if (i == 0) Lead(w, s, kPartLead, theme, bar0, std::min(bars, 4), t, 0, 0.9f);
          break;
        default:
          break;
      }
    }
    if (k.kind == kSectionBreakdown) ++breakdowns;
  }
  const MusicBlock& end = score.blocks.back();
  score.beats = (end.firstBar + end.bars) * 4.0 + 3.0 * s.bpm / 60.0;
  return score;
}
