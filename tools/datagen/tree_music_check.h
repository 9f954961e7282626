// The race music as a player hears it: a race on level L (counted from 0) plays the music disc from
// track L + 1 to the disc's last track, each track that opens at the rate of the first one heard,
// and lasts no longer than what the tracks hold. A slow player's race (four laps, the set-up and the
// countdown) runs about four and a half minutes; the last level's race hears the last track alone.
#pragma once
#include <string>
#include <vector>

#include "tools/datagen/tree_output.h"

constexpr double kRaceMusicLeastSeconds = 300;

// One message for each level (named in order, as the game counts them) whose race music lasts
// less than kRaceMusicLeastSeconds, read back through the platform's track reader; none when all
// last.
std::vector<std::string> CheckRaceMusic(const TreeOutput& tree, const std::vector<std::string>& levels);
