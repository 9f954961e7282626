// Sample data: the race music, the ten songs of music_score.h rendered by the voices of
// music_voices.h and written as the music disc's Ogg Vorbis tracks track01.ogg .. track10.ogg
// (22050 Hz mono), one thread a track.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>


// Every track's peak as decoded: the race's loudest moment (music under the start's effects) must
// not clip, and the effects' levels are set against this.
constexpr int16_t kRaceMusicPeak = 5500;
constexpr uint32_t kRaceMusicRate = 22050;

// "track01.ogg" for track 1.
std::string RaceMusicName(int32_t track);
// Composes and writes the ten tracks into the folder; false (with a message on standard error)
// when a file fails.
bool RaceMusicWrite(const std::filesystem::path& folder);
// Copies the ten tracks from a folder that holds them (a tree written before) into the folder.
bool RaceMusicCopy(const std::filesystem::path& from, const std::filesystem::path& folder);
