// The sample data tree for a test, as datagen writes it. Writing and checking the whole tree takes
// seconds, and nearly every game test wants one: a test process writes it once, into a folder of its
// own that goes when the process ends, and copies it for every tree after that.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "tests/support/sample_race_tracks.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/game_tree.h"

// Writes the tree below `root` (which may already hold folders of its own); false when datagen
// could not write it or refused it.
inline bool SampleTreeWrite(const std::filesystem::path& root) {
  struct Pristine {
    TempDir* dir = nullptr;
    bool written = false;
    pid_t owner = getpid();
    // A death test's child ends through exit(), and must leave the parent's copy where it is.
    ~Pristine() {
      if (getpid() == owner) delete dir;
    }
  };
  static Pristine pristine;
  if (!pristine.dir) {
    pristine.dir = new TempDir;
    pristine.written = DatagenWriteTree(pristine.dir->str(), kSampleRaceTracks);
  }
  if (!pristine.written) return false;
  std::error_code failed;
  std::filesystem::copy(pristine.dir->path(), root,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        failed);
  return !failed;
}
