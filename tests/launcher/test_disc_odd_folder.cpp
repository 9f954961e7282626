// The sample disc below a folder whose name holds what shells, printf and the splitting of command
// lines trip over: its installers copy and record the game whole, the launcher starts each
// uninstaller by its whole path, and no part of the name is ever run.
#include <chrono>
#include <filesystem>
#include <thread>

#include "launcher/launcher_actions.h"
#include "launcher_fixture.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// An apostrophe, blanks, " -", "%", "$(...)", a backquote, non-ASCII letters and, since the
// launcher's folder lies below it, a blank before a "/".
const char kOddName[] = "Zo\xC3\xAB O'Brien -state 100% $(touch dollar-marker) `touch quote-marker` ";

class OddFolder : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    plat_UseBackend(kPlatBackendReal);
    folder = root.path() / kOddName / "cdfront";
    plat_SetModuleFileName((folder / "disc/cdfront").c_str());
    plat_SetWindowsDirectory((folder / "windows").c_str());
    plat_RegistrySetStore((folder / "registry.ini").c_str());
    // A stand-in for the built game: the installers' paths are what is tested, not the game.
    root.Write("build/Velloran_Hydrel", "#!/bin/sh\n");
    root.Write("build/data/menu/menu.txt", "menu");
    ASSERT_TRUE(datagen_WriteLauncherDisc(folder.string(), (root.path() / "build").string()));
    // A program where a split at the blank before "-" would look for one.
    fs::permissions(root.Write("Zo\xC3\xAB O'Brien", "#!/bin/sh\ntouch \"$(dirname \"$0\")/planted-ran\"\n"),
                    fs::perms::owner_exec, fs::perm_options::add);
  }
  void TearDown() override {
    plat_ShellReap();
    LauncherTest::TearDown();
  }

  LauncherActionEnd Click(int slot) { return LauncherButtonAction(&state, slot, &ops); }
  std::string Registry(const char* name) const {
    std::string value;
    plat_RegistryReadString("SOFTWARE\\DemoHouse\\Game", name, 255, &value);
    return value;
  }
  // What a part of the folder's name run as shell, or a program planted at a prefix of it, left
  // below the test's folder.
  Lines Ran() const {
    Lines found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root.path())) {
      const fs::path name = entry.path().filename();
      if (name == "dollar-marker" || name == "quote-marker" || name == "planted-ran") {
        found.push_back(entry.path().string());
      }
    }
    return found;
  }

  fs::path folder;
};

TEST_F(OddFolder, InstallsRecordsAndRemovesWithEveryPathWhole) {
  const std::string game = (folder / "Programs/Game").string();
  ASSERT_EQ(LauncherConfigRead(&state), kLauncherStartShowWindow);
  window.answers = {kLauncherAgreementAccept};
  EXPECT_EQ(Click(LauncherSlotMain(0)), kLauncherStayOpen);
  EXPECT_EQ(Click(LauncherSlotMain(1)), kLauncherStayOpen);
  const bool installed = PollUntil([&] { return state.products[0].installed && state.products[1].installed; });
  EXPECT_EQ(Ran(), Lines{});
  ASSERT_TRUE(installed) << "the installers did not finish";
  EXPECT_EQ(TempDir::Read(game + "/data/menu/menu.txt"), "menu");
  EXPECT_EQ(Registry("InstallDir"), game);
  EXPECT_EQ(Registry("UninstallString"), "\"" + game + "/uninstall_game.sh\" -q");

  // Each command line the launcher splits names its whole program.
  plat_UseBackend(kPlatBackendTest);
  Click(LauncherSlotUninstall(0));
  Click(LauncherSlotUninstall(4));
  const std::string windowsFolder = plat_PathFromNative(folder.string());
  EXPECT_EQ(ShellLog(), (Lines{
                            "open|" + game + "/uninstall_game.sh|-q||" + state.windowsDirectory,
                            "open|" + windowsFolder + "\\disc\\media\\cleanup.sh|-all||" + state.windowsDirectory,
                        }));

  plat_UseBackend(kPlatBackendReal);
  EXPECT_EQ(Click(LauncherSlotUninstall(0)), kLauncherStayOpen);
  EXPECT_EQ(Click(LauncherSlotUninstall(1)), kLauncherStayOpen);
  EXPECT_EQ(Click(LauncherSlotUninstall(4)), kLauncherStayOpen);
  ASSERT_TRUE(PollUntil([&] { return !state.products[0].installed && !state.products[1].installed; }))
      << "the uninstallers did not finish";
  EXPECT_FALSE(fs::exists(game + "/data/menu"));
  EXPECT_TRUE(fs::is_directory(game + "/data/prefs"));

  // Give anything wrongly started time to show itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  plat_ShellReap();
  EXPECT_EQ(Ran(), Lines{});
}

}  // namespace
