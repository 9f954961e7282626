// Platform layer: one music track file, read as signed 16-bit samples (channels interleaved).
//
// A track is a PCM WAV file (8 or 16 bits) or an Ogg Vorbis file; which one is told by the file's
// first bytes, not by its name. Either holds one or two channels at a rate the sound mixer takes.
// The reader never trusts a size the file gives beyond the bytes that are really there, and a file
// that turns out broken part-way simply ends there. The CD stand-in streams its tracks through it
// on the mixer's thread; the data generator's checks read the tracks' lengths through it.
#pragma once
#include <cstdint>

struct PlatMusicFile;

// Null when the file is missing or is not a track this reader plays.
PlatMusicFile* plat_MusicFileOpen(const char* path);
void plat_MusicFileClose(PlatMusicFile* file);
uint32_t plat_MusicFileRate(const PlatMusicFile* file);
uint16_t plat_MusicFileChannels(const PlatMusicFile* file);
// The frames the file says it holds (for a WAV, as many as are really there); 0 when unknown.
uint64_t plat_MusicFileFrames(const PlatMusicFile* file);
// Reads up to `frames` frames into samples (frames x channels values); the frames read, 0 at the
// end of the track or once it has failed.
int32_t plat_MusicFileRead(PlatMusicFile* file, int16_t* samples, int32_t frames);
