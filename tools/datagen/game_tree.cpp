#include "tools/datagen/game_tree.h"

#include "tools/datagen/media_tree.h"

TreeOutput DatagenWriteTreeFiles(const std::string& root, const std::string& raceTracksFrom) {
  TreeOutput tree;
  tree.root = root;
  TreeFolder(tree, "prefs");
  tree.ok &= DatagenWriteMedia(root, raceTracksFrom);
  TreeWriteMenus(tree);
  TreeWriteInterface(tree);
  TreeWriteCraft(tree);
  TreeWriteIntro(tree);
  TreeWriteLevels(tree);
  return tree;
}

bool DatagenWriteTree(const std::string& root, const std::string& raceTracksFrom) {
  const TreeOutput tree = DatagenWriteTreeFiles(root, raceTracksFrom);
  return tree.ok && TreeCheck(tree);
}
