/*
 * Reads every track of the cdaudio folder's disc once through the platform track reader, keeping
 * each track's rate and length. For each level it then sums the tracks it would hear and returns a
 * message for every level whose sum falls short of kRaceMusicLeastSeconds.
 */
#include "tools/datagen/tree_music_check.h"

#include <cstdint>
#include <cstdio>

#include "platform/plat_cdaudio.h"
#include "platform/plat_music_file.h"

namespace {

struct Track {
  uint32_t rate = 0;  // 0: the track cannot be opened
  double seconds = 0;
};

}  // namespace

std::vector<std::string> CheckRaceMusic(const TreeOutput& tree, const std::vector<std::string>& levels) {
  const std::string folder = TreeDataPath(tree, "cdaudio").string();
  std::vector<Track> disc;  // track n at n - 1, up to the first number missing
  // Numbers count from 1, so the next track is disc.size() + 1; an empty path ends the disc.
  for (std::string path; !(path = plat_CdTrackPath(folder, static_cast<uint32_t>(disc.size() + 1))).empty();) {
    Track t;
    if (PlatMusicFile* file = plat_MusicFileOpen(path.c_str())) {
      t.rate = plat_MusicFileRate(file);
      if (t.rate > 0) t.seconds = static_cast<double>(plat_MusicFileFrames(file)) / t.rate;
      plat_MusicFileClose(file);
    }
    // Unopened tracks are still kept so that index n - 1 stays track n.
    disc.push_back(t);
  }
  std::vector<std::string> failures;
  for (size_t level = 0; level < levels.size(); ++level) {
    uint32_t rate = 0;
    double seconds = 0;
    for (size_t n = level; n < disc.size(); ++n) {
      // The first openable track fixes the rate; later tracks at another rate are skipped, not
      // ending the sum.
      if (disc[n].rate == 0 || (rate != 0 && disc[n].rate != rate)) continue;
      rate = disc[n].rate;
      seconds += disc[n].seconds;
    }
    // A level past the last track sums nothing and fails here.
    if (seconds < kRaceMusicLeastSeconds) {
      char text[160];
      std::snprintf(text, sizeof(text), "the race music of level %zu (%s) lasts %.1f s, less than %.0f s", level,
                    levels[level].c_str(), seconds, kRaceMusicLeastSeconds);
      failures.push_back(text);
    }
  }
  return failures;
}
