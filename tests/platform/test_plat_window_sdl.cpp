// The SDL back end: SDL events pushed into SDL's queue come out as the window's messages.
// Runs under SDL's offscreen (or dummy) video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/plat_backend.h"
#include "platform/plat_input.h"
#include "platform/plat_internal.h"
#include "platform/plat_window.h"
#include "platform/test/plat_input.h"

// The GL driver that SDL loads for a window keeps allocations of its own for the life of the
// process; the leak checker is told to look past them.
// The driver has no frame pointers, so allocation stacks are taken the slow way to reach SDL.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

std::vector<uint32_t> gDispatched;

intptr_t SdlTestProc(PlatWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  gDispatched.push_back(message);
  return plat_DefWindowProc(window, message, wParam, lParam);
}

bool DropEscape(int vk, bool, bool) { return vk == kPlatVkEscape; }

// Three layouts as SDL's keymap gives them: the letter block, then the keys from "-" to "/" in
// scancode order and the key beside the left Shift. The digit row's characters differ too (the
// French gives "&", "é", ...), but that row is taken by place whatever they are.
int32_t Layout(int scancode, const char* letters, const int32_t* punctuation) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return letters[scancode - SDL_SCANCODE_A];
  if (scancode >= SDL_SCANCODE_MINUS && scancode <= SDL_SCANCODE_SLASH) return punctuation[scancode - SDL_SCANCODE_MINUS];
  if (scancode == SDL_SCANCODE_NONUSBACKSLASH) return '<';
  if (scancode == SDL_SCANCODE_1) return punctuation[12];
  return SDLK_UNKNOWN;
}
int32_t UsLayout(int scancode) {
  static const int32_t kPunctuation[] = {'-', '=', '[', ']', '\\', '\\', ';', '\'', '`', ',', '.', '/', '1'};
  return Layout(scancode, "abcdefghijklmnopqrstuvwxyz", kPunctuation);
}
int32_t GermanLayout(int scancode) {
  static const int32_t kPunctuation[] = {0xDF, 0xB4, 0xFC, '+', '#', '#', 0xF6, 0xE4, '^', ',', '.', '-', '1'};
  return Layout(scancode, "abcdefghijklmnopqrstuvwxzy", kPunctuation);
}
int32_t FrenchLayout(int scancode) {
  static const int32_t kPunctuation[] = {')', '=', '^', '$', '*', '*', 'm', 0xF9, 0xB2, ';', ':', '!', '&'};
  return Layout(scancode, "qbcdefghijkl,noparstuvzxyw", kPunctuation);
}

class PlatSdlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_UseBackend(kPlatBackendReal);
    gDispatched.clear();
    plat_RegisterClass("sdl test", SdlTestProc);
    window = plat_CreateWindow("sdl test", "Velloran Hydrel", kPlatStylePopup | kPlatStyleVisible, kPlatUseDefault,
                               kPlatUseDefault, 640, 480, nullptr, nullptr);
    if (!window) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    id = SDL_GetWindowID(static_cast<SDL_Window*>(plat_WindowNative(window)));
    Drain();
  }
  void TearDown() override {
    if (plat_IsWindow(window)) plat_DestroyWindow(window);
    Drain();
    plat_UseBackend(kPlatBackendTest);
  }

  std::vector<PlatMessage> Drain() {
    std::vector<PlatMessage> out;
    PlatMessage msg{};
    while (plat_PeekMessage(&msg, true)) {
      if (msg.message != kPlatMsgQuit) out.push_back(msg);
    }
    return out;
  }

  void PushKey(SDL_Scancode scancode, bool down, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = id;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void PushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id;
    std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void PushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void PushButton(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = id;
    e.button.button = button;
    e.button.x = 5;
    e.button.y = 6;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  PlatWindow window = nullptr;
  Uint32 id = 0;
};

TEST_F(PlatSdlTest, KeysAndTextBecomeKeyAndCharacterMessages) {
  PushKey(SDL_SCANCODE_A, true);
  PushText("a");
  PushKey(SDL_SCANCODE_A, false);
  PushKey(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT);
  PushKey(SDL_SCANCODE_RCTRL, true, KMOD_RCTRL);
  PushKey(SDL_SCANCODE_KP_1, true, KMOD_NUM);
  PushKey(SDL_SCANCODE_KP_1, true);
  PushKey(SDL_SCANCODE_KP_ENTER, true);
  PushKey(SDL_SCANCODE_ESCAPE, true);
  PushText("\xc3\xa9!");
  auto all = Drain();
  ASSERT_EQ(all.size(), 10u);
  EXPECT_EQ(all[0].message, kPlatMsgKeyDown);
  EXPECT_EQ(all[0].wParam, 'A');
  EXPECT_EQ(all[0].window, window);
  EXPECT_EQ(all[1].message, kPlatMsgChar);
  EXPECT_EQ(all[1].wParam, 'a');
  EXPECT_EQ(all[2].message, kPlatMsgKeyUp);
  EXPECT_EQ(all[3].wParam, static_cast<uintptr_t>(kPlatVkShift));
  EXPECT_EQ(all[4].wParam, static_cast<uintptr_t>(kPlatVkControl));
  EXPECT_EQ(all[5].wParam, 97u);  // keypad 1 with NumLock
  EXPECT_EQ(all[6].wParam, 35u);  // End without it
  EXPECT_EQ(all[7].wParam, 13u);
  EXPECT_EQ(all[8].wParam, 27u);
  EXPECT_EQ(all[9].message, kPlatMsgChar);  // the two-byte character is dropped
  EXPECT_EQ(all[9].wParam, '!');
}

// A held key's repeat folds into its waiting key-down, its text into the waiting character; a key
// with no key code (keypad "=") after it makes no key message but still brings its character.
TEST_F(PlatSdlTest, AKeyWithoutKeyCodeKeepsItsTextAfterAFoldedRepeat) {
  PushKey(SDL_SCANCODE_A, true);
  PushText("a");
  PushKey(SDL_SCANCODE_A, true, KMOD_NONE, true);
  PushText("a");
  PushKey(SDL_SCANCODE_KP_EQUALS, true);
  PushText("=");
  auto all = Drain();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].message, kPlatMsgKeyDown);
  EXPECT_EQ(all[0].lParam & 0xFFFF, 2);
  EXPECT_EQ(all[1].wParam, 'a');
  EXPECT_EQ(all[2].message, kPlatMsgChar);
  EXPECT_EQ(all[2].wParam, '=');
}

TEST_F(PlatSdlTest, AltAndF10AreSystemKeys) {
  PushKey(SDL_SCANCODE_F10, true);
  PushKey(SDL_SCANCODE_X, true, KMOD_LALT);
  PushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
  auto all = Drain();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].message, kPlatMsgSysKeyDown);
  EXPECT_EQ(all[0].wParam, 121u);
  EXPECT_EQ(all[1].message, kPlatMsgSysKeyDown);
  EXPECT_NE(all[1].lParam & kPlatKeyDataAlt, 0);
  EXPECT_EQ(all[2].wParam, static_cast<uintptr_t>(kPlatVkMenu));
}

// On a German keyboard the right Alt is AltGr: its "@" on Q is typed like any character, while the
// key's own letter with it, and anything with the left Alt, stays a system character.
TEST_F(PlatSdlTest, AltGrCharactersAreOrdinaryOnesAndTheKeysFollowTheLayout) {
  plat_TestSetKeymap(GermanLayout);
  PushKey(SDL_SCANCODE_Q, true, KMOD_RALT);
  PushText("@");
  PushKey(SDL_SCANCODE_Q, true, KMOD_RALT);
  PushText("Q");
  PushKey(SDL_SCANCODE_Q, true, KMOD_LALT);
  PushText("@");
  PushKey(SDL_SCANCODE_Z, true);
  PushText("y");
  auto all = Drain();
  plat_TestSetKeymap(nullptr);
  std::vector<std::pair<uint32_t, uintptr_t>> got;
  for (const auto& m : all) {
    if (m.message == kPlatMsgChar || m.message == kPlatMsgSysChar || m.message == kPlatMsgKeyDown) got.emplace_back(m.message, m.wParam);
  }
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uintptr_t>>{{kPlatMsgChar, '@'},
                                                             {kPlatMsgSysChar, 'Q'},
                                                             {kPlatMsgSysChar, '@'},
                                                             {kPlatMsgKeyDown, 'Y'},
                                                             {kPlatMsgChar, 'y'}}));
}

TEST_F(PlatSdlTest, MouseMovesCoalesceAndTheLeftButtonCounts) {
  PushMotion(1, 1);
  PushMotion(2, 2);
  PushMotion(300, 200);
  PushButton(SDL_BUTTON_RIGHT, true);
  PushButton(SDL_BUTTON_LEFT, true);
  PushButton(SDL_BUTTON_LEFT, false);
  auto all = Drain();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].message, kPlatMsgMouseMove);
  EXPECT_EQ(all[0].lParam, (200 << 16) | 300);
  EXPECT_EQ(all[1].message, kPlatMsgLButtonDown);
  EXPECT_EQ(all[1].lParam, (6 << 16) | 5);
  EXPECT_EQ(all[2].message, kPlatMsgLButtonUp);
}

TEST_F(PlatSdlTest, CloseRequestDestroysTheWindowThroughDefaultHandling) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  PlatMessage msg{};
  ASSERT_TRUE(plat_PeekMessage(&msg, true));
  EXPECT_EQ(msg.message, kPlatMsgClose);
  plat_DispatchMessage(&msg);
  EXPECT_FALSE(plat_IsWindow(window));
  EXPECT_EQ(gDispatched, (std::vector<uint32_t>{kPlatMsgClose, kPlatMsgDestroy}));
}

// A terminate signal reaches SDL as its quit event: the program's quit request.
TEST_F(PlatSdlTest, TheSystemsQuitEventRequestsTheProgramToEnd) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  plat_PeekMessage(nullptr, false);
  EXPECT_TRUE(plat_QuitRequested());
}

TEST_F(PlatSdlTest, LockedFilterDropsKeysAndCursorCountHolds) {
  ASSERT_TRUE(plat_SystemKeysLock(DropEscape));
  PushKey(SDL_SCANCODE_ESCAPE, true);
  PushKey(SDL_SCANCODE_TAB, true);
  auto all = Drain();
  plat_SystemKeysUnlock();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].wParam, 9u);
  // Nothing is held: pushed events do not move SDL's key state.
  EXPECT_FALSE(plat_AsyncKeyDown('A'));
  EXPECT_FALSE(plat_AsyncKeyDown(kPlatVkLButton));
  int count = plat_ShowCursor(false);
  EXPECT_EQ(plat_ShowCursor(true), count + 1);
}

// The key the layout prints Y on answers to "Y"; punctuation with a key of its own follows the
// layout too; letters outside ASCII, other punctuation and the digit row stay where they are.
TEST(PlatScancodeTable, LettersAndTheirPunctuationFollowTheLayout) {
  struct Row {
    PlatKeymap layout;
    int scancode;
    int vk;
  };
  const Row rows[] = {
      {UsLayout, SDL_SCANCODE_Z, 'Z'},           {UsLayout, SDL_SCANCODE_M, 'M'},
      {UsLayout, SDL_SCANCODE_SEMICOLON, 186},   {UsLayout, SDL_SCANCODE_1, '1'},
      {GermanLayout, SDL_SCANCODE_Z, 'Y'},       {GermanLayout, SDL_SCANCODE_Y, 'Z'},
      {GermanLayout, SDL_SCANCODE_SLASH, 189},   {GermanLayout, SDL_SCANCODE_RIGHTBRACKET, 187},
      {GermanLayout, SDL_SCANCODE_SEMICOLON, 186}, {GermanLayout, SDL_SCANCODE_MINUS, 189},
      {GermanLayout, SDL_SCANCODE_BACKSLASH, 220}, {FrenchLayout, SDL_SCANCODE_Q, 'A'},
      {FrenchLayout, SDL_SCANCODE_A, 'Q'},       {FrenchLayout, SDL_SCANCODE_W, 'Z'},
      {FrenchLayout, SDL_SCANCODE_SEMICOLON, 'M'}, {FrenchLayout, SDL_SCANCODE_M, 188},
      {FrenchLayout, SDL_SCANCODE_COMMA, 186},   {FrenchLayout, SDL_SCANCODE_PERIOD, 190},
      {FrenchLayout, SDL_SCANCODE_1, '1'},       {FrenchLayout, SDL_SCANCODE_KP_1, 97},
  };
  for (const auto& row : rows) {
    plat_TestSetKeymap(row.layout);
    EXPECT_EQ(plat_ScancodeToVirtualKey(row.scancode, true), row.vk) << row.scancode;
  }
  plat_TestSetKeymap(nullptr);
}

TEST(PlatScancodeTable, CoversTheKeyboard) {
  plat_TestSetKeymap(UsLayout);
  for (int i = 0; i < 26; ++i) EXPECT_EQ(plat_ScancodeToVirtualKey(SDL_SCANCODE_A + i, false), 'A' + i);
  EXPECT_EQ(plat_ScancodeToVirtualKey(SDL_SCANCODE_0, false), '0');
  for (int i = 0; i < 9; ++i) EXPECT_EQ(plat_ScancodeToVirtualKey(SDL_SCANCODE_1 + i, false), '1' + i);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(plat_ScancodeToVirtualKey(SDL_SCANCODE_F1 + i, false), 112 + i);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plat_ScancodeToVirtualKey(SDL_SCANCODE_F13 + i, false), 124 + i);
  const int movement[9] = {35, 40, 34, 37, 12, 39, 36, 38, 33};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(plat_ScancodeToVirtualKey(SDL_SCANCODE_KP_1 + i, true), 97 + i);
    EXPECT_EQ(plat_ScancodeToVirtualKey(SDL_SCANCODE_KP_1 + i, false), movement[i]);
  }
  struct Row {
    int scancode;
    int vk;
  };
  const Row rows[] = {
      {SDL_SCANCODE_KP_0, 96},       {SDL_SCANCODE_KP_PERIOD, 110}, {SDL_SCANCODE_KP_DIVIDE, 111},
      {SDL_SCANCODE_KP_MULTIPLY, 106}, {SDL_SCANCODE_KP_MINUS, 109}, {SDL_SCANCODE_KP_PLUS, 107},
      {SDL_SCANCODE_BACKSPACE, 8},   {SDL_SCANCODE_TAB, 9},         {SDL_SCANCODE_RETURN, 13},
      {SDL_SCANCODE_ESCAPE, 27},     {SDL_SCANCODE_SPACE, 32},      {SDL_SCANCODE_LCTRL, 162},
      {SDL_SCANCODE_RCTRL, 163},     {SDL_SCANCODE_LSHIFT, 160},    {SDL_SCANCODE_RSHIFT, 161},
      {SDL_SCANCODE_LALT, 164},      {SDL_SCANCODE_RALT, 165},      {SDL_SCANCODE_LGUI, 91},
      {SDL_SCANCODE_RGUI, 92},       {SDL_SCANCODE_UP, 38},         {SDL_SCANCODE_LEFT, 37},
      {SDL_SCANCODE_RIGHT, 39},      {SDL_SCANCODE_DOWN, 40},       {SDL_SCANCODE_HOME, 36},
      {SDL_SCANCODE_END, 35},        {SDL_SCANCODE_PAGEUP, 33},     {SDL_SCANCODE_PAGEDOWN, 34},
      {SDL_SCANCODE_INSERT, 45},     {SDL_SCANCODE_DELETE, 46},     {SDL_SCANCODE_CAPSLOCK, 20},
      {SDL_SCANCODE_NUMLOCKCLEAR, 144}, {SDL_SCANCODE_SCROLLLOCK, 145}, {SDL_SCANCODE_APPLICATION, 93},
      {SDL_SCANCODE_PAUSE, 19},      {SDL_SCANCODE_PRINTSCREEN, 44}, {SDL_SCANCODE_KP_ENTER, 13},
  };
  for (const auto& row : rows) EXPECT_EQ(plat_ScancodeToVirtualKey(row.scancode, true), row.vk) << row.scancode;
  EXPECT_EQ(plat_ScancodeToVirtualKey(SDL_SCANCODE_UNKNOWN, true), 0);
  plat_TestSetKeymap(nullptr);
}

}  // namespace
