// The sample disc's writer as a user runs it: launcher_disc with no folder writes the disc into the
// launcher's folder, which the environment names, so that the disc's scripts and the launcher
// agree on where the registry and the installed game are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs launcher_disc with the two variables that name the launcher's folder, an optional folder
// argument and, when given, its error output into a file; its exit status, or -1 when it did not exit.
int RunLauncherDisc(const fs::path& stateHome, const fs::path& home, const char* folder = nullptr,
                    const fs::path& errors = {}) {
  const pid_t child = fork();
  if (child == 0) {
    if (!errors.empty()) {
      const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0 || dup2(fd, 2) < 0) _exit(126);
    }
    setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    execl(VH_LAUNCHER_DISC_PROGRAM, VH_LAUNCHER_DISC_PROGRAM, folder, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(LauncherDiscProgram, WritesIntoTheLauncherFolderUnlessGivenOne) {
  TempDir dir;
  const fs::path state = dir.path() / "state";
  const fs::path home = dir.path() / "home";
  fs::create_directories(state);
  fs::create_directories(home);

  ASSERT_EQ(RunLauncherDisc(state, home), 0);
  EXPECT_TRUE(dir.Exists("state/cdfront/disc/ostrel.ini"));
  EXPECT_TRUE(dir.Exists("state/cdfront/disc/game/Velloran_Hydrel"));
  EXPECT_TRUE(dir.Exists("state/cdfront/registry.ini"));
  // The installer writes the registry the launcher reads.
  EXPECT_NE(dir.Contents("state/cdfront/disc/setup/install_game.sh").find((state / "cdfront/registry.ini").string()),
            std::string::npos);
  EXPECT_TRUE(fs::is_empty(home));

  ASSERT_EQ(RunLauncherDisc(state, home, (dir.path() / "given").c_str()), 0);
  EXPECT_TRUE(dir.Exists("given/disc/ostrel.ini"));
  EXPECT_TRUE(dir.Exists("given/registry.ini"));
}

// The disc's paths are in Windows form, where a "\" reads as a separator, and its command lines
// quote them in double quotes, one to a line: a folder they cannot carry is refused untouched.
TEST(LauncherDiscProgram, RefusesAFolderItsPathsCannotCarry) {
  TempDir dir;
  for (const char* name : {"back\\slash", "double\"quote", "line\nbreak"}) {
    const fs::path folder = dir.path() / name / "cdfront";
    EXPECT_EQ(RunLauncherDisc(dir.path(), dir.path(), folder.c_str(), dir.path() / "errors"), 1) << name;
    EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
    EXPECT_NE(dir.Contents("errors").find(folder.string()), std::string::npos) << dir.Contents("errors");
  }
}

}  // namespace
