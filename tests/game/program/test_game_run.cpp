// The game program run headless through the harness, from its entry to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/core/world.h"
#include "engine/core/wre_types.h"
#include "engine/data/material.h"
#include "engine/data/texture.h"
#include "engine/render/camera.h"
#include "game/state/game_view.h"
#include "game/state/prefs.h"
#include "game/state/settings.h"
#include "platform/plat_input.h"
#include "platform/plat_system.h"
#include "platform/test/plat_display.h"
#include "platform/test/plat_files.h"
#include "platform/test/plat_system.h"
#include "tests/engine/core/object_test_support.h"
#include "tests/game/harness/dialog_steps.h"
#include "tests/game/harness/game_harness.h"

namespace {

// Control identifiers that DialogClick presses in the renderer dialog.
constexpr int kOk = 1, kCancel = 2, kSoftware = 1008;

// The text as a regular expression that matches it alone.
std::string Quoted(const std::string& text) {
  std::string quoted;
  for (char c : text) {
    if (std::strchr(".[]{}()\\*+?^$|", c)) quoted += '\\';
    quoted += c;
  }
  return quoted;
}

// PrefsRead leaves its result in gSettings. It also counts a launch, which is taken off again
// here, so a seed of 4 that the run raised to 5 reads back as 5.
Settings SavedSettings(const GameHarness& harness) {
  const std::string image = TempDir::Read(harness.SaveFile("prefs.qz"));
  PrefsRead(reinterpret_cast<const uint8_t*>(image.data()), image.size());
  Settings read = gSettings;
  --read.launchCount;  // reading counts a launch
  return read;
}

TEST(GameRun, StartsToTheFirstMenuFrameAndQuitsCleanly) {
  GameHarness harness;
  harness.SeedSettings(kRendererSoftware, 4);
  object_test::BlockWatch blocks;
  bool looked = false;
  // These checks run inside the program at its first presented menu frame, while its view and
  // world are still live.
  harness.AtFrame(1, [&] {
    looked = true;
    ASSERT_NE(gView, nullptr);
    const Camera* camera = gView->camera;
    EXPECT_EQ(camera->viewport.left, 0);
    EXPECT_EQ(camera->viewport.top, 0);
    EXPECT_EQ(camera->viewport.right, 640);
    EXPECT_EQ(camera->viewport.bottom, 480);
    EXPECT_FLOAT_EQ(camera->nearClip, 100.0f);  // the menus' camera
    EXPECT_FLOAT_EQ(camera->farClip, 50000.0f);
    const World* world = gView->world;
    EXPECT_EQ(camera->world, world);
    EXPECT_EQ(world->type, 101);
    EXPECT_EQ(world->cellsX, 256);
    EXPECT_EQ(world->cellsZ, 256);
    EXPECT_FLOAT_EQ(world->cellSize, 51200.0f);
    EXPECT_EQ(gMaterialCount, 128);
    EXPECT_EQ(gTextureCount, 128);
    PlatFrame frame;
    ASSERT_TRUE(harness.Captured(&frame));
    ASSERT_EQ(frame.width * frame.height, 640 * 480);
    GameHarness::RequestQuit();
  });
  EXPECT_EQ(harness.Run(), 0);
  EXPECT_TRUE(looked);
  EXPECT_EQ(gView, nullptr);
  // After the run ends, the watch sees no blocks left.
  EXPECT_EQ(blocks.Left(), 0);
  for (const char* name : {"prefs.qz", "scores.qz", "circuit.qz"})
    EXPECT_TRUE(std::filesystem::exists(harness.SaveFile(name))) << name;
  const Settings saved = SavedSettings(harness);
  EXPECT_EQ(saved.launchCount, 5);
  EXPECT_EQ(saved.rendererKind, kRendererSoftware);
}

TEST(GameRun, TheRendererChoiceIsKeptAskedOrOverriddenByAnAltKey) {
  {  // kept: no dialog
    GameHarness harness;
    harness.SeedSettings(kRendererSoftware);
    // This step fails the test if a dialog appears. One step still left afterwards shows that none
    // appeared.
    DialogStep([] { ADD_FAILURE() << "no dialog expected"; });
    harness.AtFrame(1, [] { GameHarness::RequestQuit(); });
    EXPECT_EQ(harness.Run(), 0);
    EXPECT_EQ(DialogStepsLeft(), 1);
  }
  // A missing renderer (-1), or an Alt key held at start over a saved one, brings up the dialog;
  // both queued steps get used, and the software choice is saved.
  for (bool altHeld : {false, true}) {  // asked: nothing saved, or an Alt key held at start
    GameHarness harness;
    harness.SeedSettings(altHeld ? kRendererSoftware : -1);
    GameHarness::HoldKey(kPlatVkRMenu, altHeld);
    DialogStep([] { DialogClick(kSoftware); });
    DialogStep([] { DialogClick(kOk); });
    harness.AtFrame(1, [] { GameHarness::RequestQuit(); });
    EXPECT_EQ(harness.Run(), 0);
    EXPECT_EQ(DialogStepsLeft(), 0);
    EXPECT_GT(harness.Frames(), 0);
    EXPECT_EQ(SavedSettings(harness).rendererKind, kRendererSoftware);
  }
  for (bool answered : {true, false}) {  // cancelled, or never shown: nothing starts, the program ends
    GameHarness harness;
    harness.SeedSettings(-1);
    if (answered) DialogStep([] { DialogClick(kCancel); });
    harness.AtFrame(1, [] { GameHarness::RequestQuit(); });
    EXPECT_EQ(harness.Run(), 0);
    // A cancelled dialog, or one never answered, presents no menu frame, and the run still returns
    // 0.
    EXPECT_EQ(harness.Frames(), 0);
  }
}

TEST(GameRun, ADataFolderWithoutItsSavesFolderGetsOneAndTheStartGoesOn) {
  // With no seeded settings the dialog is answered; the run recreates the saves' folder, writes
  // all three files and prints nothing to stderr.
  GameHarness harness;
  std::filesystem::remove_all(harness.Root() / "data" / "prefs");
  DialogStep([] { DialogClick(kSoftware); });
  DialogStep([] { DialogClick(kOk); });
  harness.AtFrame(1, [] { GameHarness::RequestQuit(); });
  testing::internal::CaptureStderr();
  EXPECT_EQ(harness.Run(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_GT(harness.Frames(), 0);
  for (const char* name : {"prefs.qz", "scores.qz", "circuit.qz"})
    EXPECT_TRUE(std::filesystem::exists(harness.SaveFile(name))) << name;
}

// The saves' folder turned read-only during play: every save says so, and no file is touched.
TEST(GameRun, EachSaveThatFailsLaterSaysSoAndKeepsItsFile) {
  GameHarness harness;
  harness.SeedSettings(kRendererSoftware);
  DialogStep([] { ADD_FAILURE() << "no dialog expected"; });
  const char* names[] = {"prefs.qz", "scores.qz", "circuit.qz"};
  std::map<std::string, std::string> before;
  // At frame 1 the files' contents are recorded, saves are then made to fail, and a setting is
  // changed, so the saves made on quit all fail with one line each.
  harness.AtFrame(1, [&] {
    for (const char* name : names) before[name] = TempDir::Read(harness.SaveFile(name));
    plat_TestSetSaveError(EROFS);
    gSettings.musicVolume = 10;
    GameHarness::RequestQuit();
  });
  testing::internal::CaptureStderr();
  EXPECT_EQ(harness.Run(), 0);
  // The save error is cleared before anything else in the process saves.
  plat_TestSetSaveError(0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 3) << said;
  const std::filesystem::path folder = std::filesystem::current_path() / "data" / "prefs";
  for (const char* name : names) {
    const std::string line = "Couldn't save \"" + (folder / name).string() + "\": Read-only file system\n";
    EXPECT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(TempDir::Read(harness.SaveFile(name)), before[name]) << name;
  }
  EXPECT_EQ(DialogStepsLeft(), 1);
}

// EXPECT_EXIT runs the block in a child process: the exit status must be 3 and stderr must match
// the message.
TEST(GameRunDeathTest, TheRefusedSystemStopsWithItsMessageAndKeepsTheSettingsFile) {
  GameHarness harness;
  harness.SeedSettings(kRendererSoftware, 9);
  const std::string before = TempDir::Read(harness.SaveFile("prefs.qz"));
  EXPECT_EXIT(
      {
        plat_TestSetWindowsNT(true);
        harness.Run();
      },
      testing::ExitedWithCode(3), "Sorry, this application will not run under Windows NT");
  // Stopped before the settings were loaded: the file is not replaced by an empty record.
  EXPECT_EQ(TempDir::Read(harness.SaveFile("prefs.qz")), before);
}

// A start that cannot keep its settings stops through the fatal path (its message box, a failing
// exit status) with one line naming the cause.
TEST(GameRunDeathTest, AStartThatCannotKeepItsSettingsStopsSayingWhy) {
  // No settings are seeded, so the settings save at start-up is the first to meet the read-only
  // error. The ^ and $ anchors require stderr to hold that single line and nothing else.
  GameHarness harness;
  const std::string data = Quoted((std::filesystem::current_path() / "data").string());
  const std::string lead = "^The game cannot keep its settings\\. ";
  EXPECT_EXIT(
      {
        plat_TestSetSaveError(EROFS);  // as on a read-only mount, whoever runs the test
        harness.Run();
      },
      testing::ExitedWithCode(3),
      lead + "Couldn't save \"" + data + "/prefs/prefs\\.qz\": Read-only file system\n$");
  // No data folder beside the program, nor a plain file in its place.
  std::filesystem::remove_all(harness.Root() / "data");
  for (bool plainFile : {false, true}) {
    // A plain file named "data" in place of the folder gets the same message as no entry at all.
    if (plainFile) std::ofstream(harness.Root() / "data") << "not a folder";
    EXPECT_EXIT(harness.Run(), testing::ExitedWithCode(3),
                lead + "There is no data folder beside the program: looked for \"" + data + "\"\n$");
  }
}

TEST(GameRunDeathTest, AFatalStopAfterLoadingSavesTheSettingsWithTheRendererToBeAsked) {
  GameHarness harness;
  harness.SeedSettings(kRendererSoftware, 9);
  // The display is made to fail a surface creation, so the start stops on the fatal path after the
  // settings were loaded.
  EXPECT_EXIT(
      {
        plat_TestDisplayFailNextSurface(1000);
        harness.Run();
      },
      testing::ExitedWithCode(3), "Couldn't allocate camera");
  const Settings saved = SavedSettings(harness);
  // The saved renderer becomes -1, so the next start asks again. The launch count is 9 plus the
  // one launch this run counted.
  EXPECT_EQ(saved.rendererKind, -1);
  EXPECT_EQ(saved.launchCount, 10);
}

}  // namespace
