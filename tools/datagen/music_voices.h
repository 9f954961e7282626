// Sample data: the instruments of the race music. Drums are shaped noise and swept sines; tonal
// parts are a patch's oscillators (band-limited edges, so high notes do not alias at 22050 Hz)
// through a resonant low-pass. Every note fades to nothing inside the frames it adds to.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/datagen/music_score.h"

// Adds one note of a song to a mono mix (its part's level included; the mix grows as needed).
void VoicePlay(std::vector<float>& mix, uint32_t rate, const MusicSong& song, const MusicNote& note);
