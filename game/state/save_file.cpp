/*
 * Shared plumbing for the save files: a version-and-length test that runs before any reader walks
 * loaded bytes, a whole-image write through the engine's file layer, and the messages a failed
 * write or a missing folder gives the player. SaveFolderMake resolves its paths inside a
 * SaveFolderScope, so the saves' folder is current while they are worked out and the caller's
 * folder is current again afterwards.
 */
#include "game/state/save_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/files.h"
#include "platform/plat_files.h"

bool SaveImageMatches(const uint8_t* data, size_t size, size_t imageSize, int32_t version) {
  // The size < 4 test covers the 4-byte version read even when imageSize is below 4; null data
  // fails here and is never read.
  if (!data || size < imageSize || size < 4) return false;
  StreamReader reader = wre_StreamReaderMake(data, size);
  return wre_StreamReadInt32(&reader) == version;
}

int32_t SaveImageWrite(const char* name, const uint8_t* image, int32_t size) {
  FileRecord* file = wre_FileNew(name);
  if (!file) return kFileErrCreate;
  int32_t result = wre_FileSave(file, image, size);
  wre_FileDispose(file);
  return result;
}

std::string SaveImageFailure(const char* name) {
  // Call this right after the failed SaveImageWrite: the reason comes from the file layer's last
  // save, not from the name.
  return "\"" + SaveFilePath(name) + "\": " + wre_FileSaveFailure();
}

int32_t SaveFileWrite(const char* name, const uint8_t* image, int32_t size) {
  const int32_t result = SaveImageWrite(name, image, size);
  if (result != 0) std::fprintf(stderr, "Couldn't save %s\n", SaveImageFailure(name).c_str());
  return result;
}

std::string SaveFilePath(const char* name) {
  char relative[kFolderPathSize + 256];
  wre_FilePathOf(name, relative, sizeof relative);
  std::string path = relative;
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  // When absolute() fails, the relative path is kept as it is.
  if (!error) path = full.lexically_normal().string();
  // Dropping a trailing '/' makes "" name the folder itself and lets SaveFolderMake's rfind find
  // the parent; size > 1 keeps a bare "/".
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool SaveFolderMake(std::string* problem) {
  SaveFolderScope scope;
  const std::string folder = SaveFilePath("");
  const std::string data = folder.substr(0, folder.rfind('/'));
  if (!plat_FolderExists(data.c_str())) {
    *problem = "There is no data folder beside the program: looked for \"" + data + "\"";
    return false;
  }
  std::string reason;
  if (plat_FolderMake(folder.c_str(), &reason)) return true;
  *problem = "Couldn't make the folder \"" + folder + "\": " + reason;
  return false;
}

SaveFolderScope::SaveFolderScope() : SaveFolderScope(kSaveFolder) {}

// The folder is set even when the push fails; pushed_ makes the destructor pop only what this
// scope pushed.
SaveFolderScope::SaveFolderScope(const char* folder) : pushed_(wre_FolderPush() == 0) { wre_FolderSet(folder); }

SaveFolderScope::~SaveFolderScope() {
  if (pushed_) wre_FolderPop();
}
