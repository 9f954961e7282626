/*
 * Writes the whole data tree, running the race music on its own thread beside the other writers
 * and joining it last, then runs the self-checks only once every write has succeeded.
 */
#include "tools/datagen/game_tree.h"

#include <future>

#include "tools/datagen/media_tree.h"

TreeOutput DatagenWriteTreeFiles(const std::string& root, const std::string& raceTracksFrom) {
  TreeOutput tree;
  tree.root = root;
  TreeFolder(tree, "prefs");
  // The race music takes longest: it is written beside the rest of the tree.
  std::future<bool> music = std::async(std::launch::async, DatagenWriteRaceMusic, root, raceTracksFrom);
  tree.ok &= DatagenWriteMedia(root);
  TreeWriteMenus(tree);
  TreeWriteInterface(tree);
  TreeWriteCraft(tree);
  TreeWriteIntro(tree);
  TreeWriteLevels(tree);
  // get() waits for the music thread, and its result folds into ok.
  tree.ok &= music.get();
  return tree;
}

bool DatagenWriteTree(const std::string& root, const std::string& raceTracksFrom) {
  const TreeOutput tree = DatagenWriteTreeFiles(root, raceTracksFrom);
  return tree.ok && TreeCheck(tree);
}
