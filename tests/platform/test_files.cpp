/*
 * Tests the platform file layer. It covers case-insensitive path resolution (where backslashes
 * also separate folders), opening a file by a name in the wrong case, folder creation, and
 * whole-file saves that replace the target without leaving a temporary behind. Hooks from the
 * platform's test header inject a failure for only the next save or an errno that persists, and
 * report the folder last synced. Failure cases check that the reason is the system's error text
 * and that the old file and the folder listing are unchanged.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "platform/plat_files.h"
#include "platform/test/plat_files.h"
#include "support/temp_dir.h"

namespace {

// Returns the sorted, non-recursive names in a folder. Tests use it to prove that no temporary
// file is left behind.
std::set<std::string> Entries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(PlatResolvePath, FindsEveryComponentWithoutRegardToCase) {
  TempDir dir;
  dir.Write("Data/Levels/Amazon/Texture.CODX", "x");
  std::string resolved;
  EXPECT_TRUE(plat_ResolvePath((dir.str() + "/data/levels/amazon/texture.codx").c_str(), &resolved));
  EXPECT_EQ(resolved, dir.str() + "/Data/Levels/Amazon/Texture.CODX");
  // Backslashes from data files are folder separators too.
  EXPECT_TRUE(plat_ResolvePath((dir.str() + "\\DATA\\levels\\AMAZON\\texture.codx").c_str(), &resolved));
  EXPECT_EQ(resolved, dir.str() + "/Data/Levels/Amazon/Texture.CODX");
}

TEST(PlatResolvePath, PrefersTheExactSpellingAndReportsMissingParts) {
  TempDir dir;
  dir.Write("a/COIN.wav", "upper");
  dir.Write("a/coin.wav", "lower");
  std::string resolved;
  EXPECT_TRUE(plat_ResolvePath((dir.str() + "/a/coin.wav").c_str(), &resolved));
  EXPECT_EQ(resolved, dir.str() + "/a/coin.wav");
  // With no exact match, the choice among case variants does not depend on directory order.
  EXPECT_TRUE(plat_ResolvePath((dir.str() + "/A/Coin.WAV").c_str(), &resolved));
  EXPECT_EQ(resolved, dir.str() + "/a/COIN.wav");

  // For a missing component the call returns false but still fills `resolved`: existing parts take
  // their stored case and the rest stays as given, so "/A/new/File.txt" becomes "a/new/File.txt".
  EXPECT_FALSE(plat_ResolvePath((dir.str() + "/A/new/File.txt").c_str(), &resolved));
  EXPECT_EQ(resolved, dir.str() + "/a/new/File.txt");
}

TEST(PlatFileOpen, OpensAMixedCaseFileByItsLowerCaseName) {
  TempDir dir;
  dir.Write("Sounds/coin_hit.WAV", "RIFF");
  FILE* f = plat_FileOpen((dir.str() + "/sounds/coin_hit.wav").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[5] = {};
  EXPECT_EQ(fread(buf, 1, 4, f), 4u);
  EXPECT_STREQ(buf, "RIFF");
  fclose(f);
}

TEST(PlatFileSaveWhole, ReplacesTheFileOfAnyCaseAndLeavesNoTemporary) {
  TempDir dir;
  dir.Write("prefs/PREFS.QZ", "old contents");
  std::string bytes = "new";
  // Saving through the lower-case name replaces PREFS.QZ instead of adding prefs.qz beside it, so
  // the folder still holds exactly one file.
  ASSERT_TRUE(plat_FileSaveWhole((dir.str() + "/prefs/prefs.qz").c_str(), bytes.data(), bytes.size()));
  EXPECT_EQ(TempDir::Read(dir.path() / "prefs/PREFS.QZ"), "new");
  EXPECT_EQ(plat_TestLastSyncedFolder(), dir.str() + "/prefs");  // the rename is made durable
  int files = 0;
  for (auto& entry : std::filesystem::directory_iterator(dir.path() / "prefs")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(PlatFileSaveWhole, ReportsFailureWithTheSystemsReasonAndKeepsTheOldFile) {
  TempDir dir;
  dir.Write("notafolder", "plain file");
  std::string bytes = "data";
  std::string reason;
  auto save = [&](const std::string& name) {
    return plat_FileSaveWhole((dir.str() + name).c_str(), bytes.data(), bytes.size(), &reason);
  };
  // A path through a plain file can never be written, whoever runs the test.
  EXPECT_FALSE(save("/notafolder/x.qz"));
  EXPECT_EQ(reason, "Not a directory");
  EXPECT_FALSE(save("/missing/x.qz"));
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_TRUE(save("/x.qz"));
  // On success the reason is set to empty, clearing the text left by the earlier failure.
  EXPECT_EQ(reason, "");

  dir.Write("ro/keep.qz", "kept");
  chmod((dir.path() / "ro").c_str(), 0555);
  // A 0555 folder may still be writable for a privileged user, so the check runs only when access
  // confirms the folder really is read-only.
  if (access((dir.path() / "ro").c_str(), W_OK) != 0) {
    EXPECT_FALSE(plat_FileSaveWhole((dir.str() + "/ro/keep.qz").c_str(), bytes.data(), bytes.size()));
    EXPECT_EQ(TempDir::Read(dir.path() / "ro/keep.qz"), "kept");
  }
}

TEST(PlatFileSaveWhole, AFailedSaveRemovesItsTemporaryAndKeepsTheOldFile) {
  TempDir dir;
  dir.Write("keep.qz", "kept");
  const std::string bytes = "data";
  std::string reason;
  // The injected failure reports "No space left on device" and lasts for one save only. The last
  // save succeeding proves it has cleared.
  plat_TestFailNextSave();
  EXPECT_FALSE(plat_FileSaveWhole((dir.str() + "/keep.qz").c_str(), bytes.data(), bytes.size(), &reason));
  EXPECT_EQ(reason, "No space left on device");
  EXPECT_EQ(TempDir::Read(dir.path() / "keep.qz"), "kept");
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"keep.qz"});
  EXPECT_TRUE(plat_FileSaveWhole((dir.str() + "/keep.qz").c_str(), bytes.data(), bytes.size())) << "only once";
}

TEST(PlatFileSaveWhole, AFolderMadeUnwritableFailsEverySaveUntilItIsWritableAgain) {
  TempDir dir;
  dir.Write("keep.qz", "kept");
  const std::string bytes = "data";
  const std::string path = dir.str() + "/keep.qz";
  std::string reason;
  // Unlike the one-shot hook, this error stays in force for every save until it is reset with 0.
  plat_TestSetSaveError(EROFS);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(plat_FileSaveWhole(path.c_str(), bytes.data(), bytes.size(), &reason));
    EXPECT_EQ(reason, "Read-only file system");
  }
  plat_TestSetSaveError(0);
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"keep.qz"});
  EXPECT_EQ(TempDir::Read(dir.path() / "keep.qz"), "kept");
  EXPECT_TRUE(plat_FileSaveWhole(path.c_str(), bytes.data(), bytes.size()));
}

TEST(PlatFolderMake, MakesAFolderInAnExistingOneOrSaysWhyNot) {
  TempDir dir;
  dir.Write("Data/plain", "x");
  std::string reason;
  EXPECT_TRUE(plat_FolderMake((dir.str() + "/data/prefs").c_str(), &reason));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Data/prefs"));
  EXPECT_TRUE(plat_FolderMake((dir.str() + "/DATA/Prefs/").c_str(), &reason)) << "already there";
  EXPECT_TRUE(plat_FolderExists((dir.str() + "/data/PREFS").c_str()));
  EXPECT_FALSE(plat_FolderExists((dir.str() + "/data/plain").c_str()));
  EXPECT_FALSE(plat_FolderMake((dir.str() + "/data/plain").c_str(), &reason));
  EXPECT_EQ(reason, "File exists");
  EXPECT_FALSE(plat_FolderMake((dir.str() + "/missing/prefs").c_str(), &reason));
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_FALSE(plat_FolderExists((dir.str() + "/missing").c_str()));
}

// Another program's "<name>.tmp", a file or a folder, is neither used nor in the way.
TEST(PlatFileSaveWhole, AnotherProgramsTemporaryIsLeftAlone) {
  TempDir dir;
  dir.Write("a.qz.tmp", "theirs");
  dir.Write("b.qz.tmp/inside", "theirs");
  const std::string bytes = "ours";
  // The save succeeds even though both a file and a folder already occupy the "<name>.tmp" name,
  // and it leaves both of them untouched.
  for (const char* name : {"a.qz", "b.qz"}) {
    EXPECT_TRUE(plat_FileSaveWhole((dir.str() + "/" + name).c_str(), bytes.data(), bytes.size())) << name;
    EXPECT_EQ(TempDir::Read(dir.path() / name), "ours") << name;
  }
  EXPECT_EQ(TempDir::Read(dir.path() / "a.qz.tmp"), "theirs");
  EXPECT_EQ(TempDir::Read(dir.path() / "b.qz.tmp/inside"), "theirs");
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"a.qz", "a.qz.tmp", "b.qz", "b.qz.tmp"}));
}

TEST(PlatFileSaveWhole, ANewFileTakesTheUsualModeAndAReplacedOneKeepsItsOwn) {
  TempDir dir;
  // With umask 022, a new file should get 0666 & ~022 = 0644. The old mask is restored before the
  // modes are checked.
  const mode_t mask = umask(022);
  const std::string bytes = "x";
  ASSERT_TRUE(plat_FileSaveWhole((dir.str() + "/new.qz").c_str(), bytes.data(), bytes.size()));
  dir.Write("old.qz", "old");
  chmod((dir.path() / "old.qz").c_str(), 0600);
  ASSERT_TRUE(plat_FileSaveWhole((dir.str() + "/old.qz").c_str(), bytes.data(), bytes.size()));
  umask(mask);
  struct stat made {};
  ASSERT_EQ(stat((dir.path() / "new.qz").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0644u);
  ASSERT_EQ(stat((dir.path() / "old.qz").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0600u);
}

// Two programs save one file over and over while a reader watches it: every save succeeds and the
// reader only ever finds one writer's whole file.
TEST(PlatFileSaveWhole, TwoProgramsSavingOneFileNeverLeaveAPartOfOne) {
  TempDir dir;
  const std::string path = dir.str() + "/scores.qz";
  // At 64 KiB a torn or partial write would show as a short file or mixed letters. The file starts
  // out all 'a'.
  constexpr size_t kSize = 64 * 1024;
  ASSERT_TRUE(plat_FileSaveWhole(path.c_str(), std::string(kSize, 'a').data(), kSize));
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = fork();
    ASSERT_GE(writers[w], 0);
    // Each child saves 150 times and uses _exit, so it skips the parent's exit handlers. It exits
    // 1 if any save failed.
    if (writers[w] == 0) {
      const std::string bytes(kSize, static_cast<char>('a' + w));
      int failed = 0;
      for (int i = 0; i < 150; ++i) failed += plat_FileSaveWhole(path.c_str(), bytes.data(), kSize) ? 0 : 1;
      _exit(failed == 0 ? 0 : 1);
    }
  }
  int reads = 0, bad = 0, status[2] = {-1, -1};
  // The parent keeps reading until both writers are reaped. A read counts as whole only if it is
  // 64 KiB of a single letter: 'a' from the first save or writer 0, or 'b' from writer 1.
  while (status[0] == -1 || status[1] == -1) {
    const std::string seen = TempDir::Read(path);
    const bool whole = seen.size() == kSize && (seen[0] == 'a' || seen[0] == 'b') &&
                       seen.find_first_not_of(seen[0]) == std::string::npos;
    bad += whole ? 0 : 1;
    ++reads;
    for (int w = 0; w < 2; ++w) {
      int code = 0;
      // WNOHANG keeps the read loop running. The -1 sentinel is replaced with a writer's wait
      // status once it is reaped.
      if (status[w] == -1 && waitpid(writers[w], &code, WNOHANG) == writers[w]) status[w] = code;
    }
  }
  EXPECT_EQ(bad, 0) << "of " << reads << " reads";
  for (int code : status) EXPECT_TRUE(WIFEXITED(code) && WEXITSTATUS(code) == 0) << "a save failed";
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"scores.qz"});
}

}  // namespace
