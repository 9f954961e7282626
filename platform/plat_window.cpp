// Windows, the message queue, the cursor and the key filter, shared by both back ends; and the test
// back end, whose events come from the plat_Test* calls.
#include "platform/plat_window.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/plat_input.h"
#include "platform/plat_internal.h"
#include "platform/test/plat_input.h"

namespace {

// Class names are matched without regard to ASCII case.
struct WindowClass {
  std::string name;
  PlatWindowProc proc;
};

// quitPending clears when the quit message is taken, quitPosted stays set until the test reset,
// and quitRequested records a close or quit event without queuing anything. cursorCount follows
// the show/hide count: the cursor shows while it is zero or above.
struct WindowState {
  std::vector<WindowClass> classes;
  std::vector<std::unique_ptr<PlatWindowRec>> windows;
  std::deque<PlatMessage> queue;
  bool quitPending = false;
  bool quitPosted = false;
  bool quitRequested = false;  // the system or the user asked the program to end
  int quitCode = 0;
  int cursorCount = 0;
  PlatKeyFilter keyFilter = nullptr;
  bool locked = false;
  // The window whose last key event was a repeat folded into a waiting key-down: the text that
  // event brings in the same pump belongs to that key-down's character message, already waiting.
  PlatWindowRec* foldedTextWindow = nullptr;
};

WindowState& State() {
  // The state is created on first use and never deleted, so it stays usable while other statics
  // are being destroyed.
  static auto* state = new WindowState();
  return *state;
}

// Lengths are compared first; only A to Z are folded, so other bytes must match exactly.
bool SameNameNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

intptr_t PackKeyData(uint32_t bits) { return static_cast<intptr_t>(bits); }

intptr_t PackPoint(int x, int y) {
  // x takes the low 16 bits and y the high 16: (10, 20) packs to 0x0014000A, and x = -1 becomes
  // 0xFFFF.
  uint32_t bits = (static_cast<uint32_t>(x) & 0xFFFFu) | ((static_cast<uint32_t>(y) & 0xFFFFu) << 16);
  return static_cast<intptr_t>(bits);
}

void Enqueue(PlatWindowRec* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  State().queue.push_back(PlatMessage{window, message, wParam, lParam});
}

// ---- test back end -------------------------------------------------------------------------

struct TestInput {
  // held is indexed by virtual-key code, 0 to 255.
  bool held[256] = {};
  int cursorX = 0, cursorY = 0;
  int screenWidth = 640, screenHeight = 480;
  bool captureReleased = false;
  // Ids start at 1; plat_CreateWindow sets 0 before the back end assigns one.
  uint32_t nextId = 1;
};
TestInput gTest;

bool TestCreate(PlatWindowRec* window) {
  // A default position becomes the screen's top-left corner.
  if (window->x == kPlatUseDefault) window->x = 0;
  if (window->y == kPlatUseDefault) window->y = 0;
  window->nativeId = gTest.nextId++;
  return true;
}
void TestDestroy(PlatWindowRec*) {}
void TestShow(PlatWindowRec*, bool) {}
void TestSetTitle(PlatWindowRec*) {}
void TestPosition(PlatWindowRec* window, int* x, int* y) {
  *x = window->x;
  *y = window->y;
}
void TestScreenSize(int* width, int* height) {
  *width = gTest.screenWidth;
  *height = gTest.screenHeight;
}
// The hook lets a test inject events every time the queue is pumped, as a real back end would read
// them from the system.
void (*gTestPumpHook)(void*) = nullptr;
void* gTestPumpUser = nullptr;
void TestPump() {
  if (gTestPumpHook) gTestPumpHook(gTestPumpUser);
}
// Waiting always fails, so plat_GetMessage returns -1 on an empty queue instead of looping
// forever.
bool TestWait(int) { return false; }

bool TestKeyHeld(int vk) { return vk >= 0 && vk < 256 && gTest.held[vk]; }
bool TestAsyncKey(int vk) {
  switch (vk) {
    // A generic modifier reads as down when it or either of its sides is held.
    case kPlatVkShift: return TestKeyHeld(vk) || TestKeyHeld(kPlatVkLShift) || TestKeyHeld(kPlatVkRShift);
    case kPlatVkControl:
      return TestKeyHeld(vk) || TestKeyHeld(kPlatVkLControl) || TestKeyHeld(kPlatVkRControl);
    case kPlatVkMenu: return TestKeyHeld(vk) || TestKeyHeld(kPlatVkLMenu) || TestKeyHeld(kPlatVkRMenu);
    default: return TestKeyHeld(vk);
  }
}
void TestCursorVisible(bool) {}
void TestCursorSetPos(int x, int y) {
  gTest.cursorX = x;
  gTest.cursorY = y;
  // The window under the pointer hears of the move.
  PlatWindowRec* window = plat_WindowNewest();
  if (!window) return;
  int cx = x - window->x, cy = y - window->y;
  // Only a position inside the newest window's client area sends a move, in coordinates relative
  // to that window.
  if (cx >= 0 && cy >= 0 && cx < window->width && cy < window->height) {
    plat_EventMouseMove(window, cx, cy, TestKeyHeld(kPlatVkLButton));
  }
}
void TestCursorGetPos(int* x, int* y) {
  *x = gTest.cursorX;
  *y = gTest.cursorY;
}
void TestReleaseCapture() { gTest.captureReleased = true; }
void TestScreenSaver(bool) {}

constexpr PlatWindowOps kTestOps{TestCreate,       TestDestroy,       TestShow,          TestSetTitle,
                                 TestPosition,     TestScreenSize,    TestPump,          TestWait,
                                 TestAsyncKey,     TestCursorVisible, TestCursorSetPos,  TestCursorGetPos,
                                 TestReleaseCapture, TestScreenSaver};

// The SDL back end is in use until a back end is selected.
const PlatWindowOps* gOps = &kPlatWindowOpsSdl;

}  // namespace

void plat_WindowSelectBackend(PlatBackend backend) {
  const PlatWindowOps* ops = backend == kPlatBackendTest ? &kTestOps : &kPlatWindowOpsSdl;
  if (ops == gOps) return;
  // The windows and messages of one back end mean nothing to the other.
  auto& state = State();
  for (const auto& w : state.windows) {
    // Native windows are destroyed through the old table before it is replaced; window procedures
    // are not sent a destroy message.
    if (w->alive) gOps->destroy(w.get());
  }
  state.windows.clear();
  state.queue.clear();
  state.foldedTextWindow = nullptr;
  gOps = ops;
}

// ---- windows ---------------------------------------------------------------------------------

bool plat_RegisterClass(const char* className, PlatWindowProc proc) {
  if (!className || !proc) return false;
  auto& classes = State().classes;
  for (auto& c : classes) {
    // Registering a name again, in any case, replaces its procedure, so at most one class matches
    // each name.
    if (SameNameNoCase(c.name, className)) {
      c.proc = proc;
      return true;
    }
  }
  classes.push_back(WindowClass{className, proc});
  return true;
}

PlatWindow plat_CreateWindow(const char* className, const char* title, uint32_t style, int x, int y,
                             int width, int height, PlatWindow parent, void* param) {
  (void)parent;
  (void)param;
  if (!className) return nullptr;
  PlatWindowProc proc = nullptr;
  for (const auto& c : State().classes) {
    if (SameNameNoCase(c.name, className)) proc = c.proc;
  }
  if (!proc) return nullptr;
  auto window = std::make_unique<PlatWindowRec>();
  window->proc = proc;
  window->native = nullptr;
  window->nativeId = 0;
  window->title = title ? title : "";
  window->style = style;
  window->x = x;
  window->y = y;
  // A default or non-positive size becomes 640 by 480.
  window->width = width == kPlatUseDefault || width < 1 ? 640 : width;
  window->height = height == kPlatUseDefault || height < 1 ? 480 : height;
  window->visible = (style & kPlatStyleVisible) != 0;
  // The window stays not alive until the back end creates it; if that fails, the record is freed
  // on return.
  window->alive = false;
  window->destroying = false;
  if (!gOps->create(window.get())) return nullptr;
  window->alive = true;
  PlatWindowRec* handle = window.get();
  State().windows.push_back(std::move(window));
  return handle;
}

bool plat_IsWindow(PlatWindow window) {
  if (!window) return false;
  // Membership in the list is checked before anything is read, so a handle whose record has been
  // freed reads as no window.
  for (const auto& w : State().windows) {
    if (w.get() == window) return w->alive;
  }
  return false;
}

bool plat_DestroyWindow(PlatWindow window) {
  // destroying stops a second destroy from the procedure's own handling of the destroy message.
  if (!plat_IsWindow(window) || window->destroying) return false;
  window->destroying = true;
  // The procedure hears of its destruction while the window is still alive and can still be used.
  window->proc(window, kPlatMsgDestroy, 0, 0);
  window->alive = false;
  gOps->destroy(window);
  window->native = nullptr;
  auto& state = State();
  auto& queue = state.queue;
  // Messages still waiting for the window are dropped, so dispatch never reaches the freed record.
  queue.erase(std::remove_if(queue.begin(), queue.end(), [window](const PlatMessage& m) { return m.window == window; }),
              queue.end());
  if (state.foldedTextWindow == window) state.foldedTextWindow = nullptr;
  // The record goes with the window, so a program that makes windows again and again does not keep
  // every one it ever made.
  auto& windows = state.windows;
  // After this, the handle points to freed memory and must not be used.
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [window](const std::unique_ptr<PlatWindowRec>& w) { return w.get() == window; }),
                windows.end());
  return true;
}

bool plat_ShowWindow(PlatWindow window, bool show) {
  if (!plat_IsWindow(window)) return false;
  bool was = window->visible;
  window->visible = show;
  gOps->show(window, show);
  // Returns the visibility before the change, not whether the call worked.
  return was;
}

bool plat_SetWindowTitle(PlatWindow window, const char* title) {
  if (!plat_IsWindow(window)) return false;
  window->title = title ? title : "";
  gOps->setTitle(window);
  return true;
}

void* plat_WindowNative(PlatWindow window) { return plat_IsWindow(window) ? window->native : nullptr; }

bool plat_GetClientSize(PlatWindow window, int* width, int* height) {
  if (!plat_IsWindow(window)) return false;
  if (width) *width = window->width;
  if (height) *height = window->height;
  return true;
}

bool plat_ClientToScreen(PlatWindow window, int* x, int* y) {
  // Both coordinates are required, and the window's screen position is added to them in place.
  if (!plat_IsWindow(window) || !x || !y) return false;
  int wx = 0, wy = 0;
  gOps->position(window, &wx, &wy);
  *x += wx;
  *y += wy;
  return true;
}

void plat_GetScreenSize(int* width, int* height) {
  int w = 0, h = 0;
  gOps->screenSize(&w, &h);
  if (width) *width = w;
  if (height) *height = h;
}

PlatWindowRec* plat_WindowFromNativeId(uint32_t nativeId) {
  for (const auto& w : State().windows) {
    if (w->alive && w->nativeId == nativeId) return w.get();
  }
  return nullptr;
}

// The newest window is the last alive one in creation order.
PlatWindowRec* plat_WindowNewest() {
  auto& windows = State().windows;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if ((*it)->alive) return it->get();
  }
  return nullptr;
}

// ---- events into messages ----------------------------------------------------------------------

namespace {

bool IsKeyDown(uint32_t message) { return message == kPlatMsgKeyDown || message == kPlatMsgSysKeyDown; }
bool IsKeyUp(uint32_t message) { return message == kPlatMsgKeyUp || message == kPlatMsgSysKeyUp; }

// A held key repeats far faster than a race reads its messages. As the system does, a repeat whose
// key's newest key-down still waits (with no key-up of that key after it) adds to that message's
// repeat count instead of queuing another, so a held key never banks a backlog of stale presses.
bool FoldRepeat(PlatWindowRec* window, uint32_t message, int key) {
  auto& queue = State().queue;
  // The search goes from the newest message back: KeyDown(A, count 1) then a repeat of A makes
  // count 2; a KeyUp of A after it stops the fold, and messages of other keys or windows are
  // passed over.
  for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
    if (it->window != window || it->wParam != static_cast<uintptr_t>(key)) continue;
    if (IsKeyUp(it->message)) return false;
    if (!IsKeyDown(it->message)) continue;
    // A down of the other kind (plain versus system) is not folded into.
    if (it->message != message) return false;
    auto data = static_cast<uint32_t>(it->lParam);
    const uint32_t count = data & 0xFFFFu;
    // The count saturates at 0xFFFF instead of wrapping into the scan-code bits.
    if (count < 0xFFFFu) data = (data & ~0xFFFFu) | (count + 1);
    it->lParam = PackKeyData(data);
    return true;
  }
  return false;
}

}  // namespace

void plat_EventKey(PlatWindowRec* window, int vk, bool down, bool repeat, bool altHeld, int scanCode) {
  // Whatever becomes of this key event, the text after it is its own, not a folded repeat's.
  State().foldedTextWindow = nullptr;
  // Only key codes 1 to 255 make messages.
  if (!plat_IsWindow(window) || vk <= 0 || vk > 255) return;
  // The system-key lock's filter sees the key before anything else does.
  if (State().keyFilter && State().keyFilter(vk, down, altHeld)) return;
  int messageKey = vk;
  // Left and right modifiers are reported as the generic key, both in wParam and in the fold
  // search.
  if (vk == kPlatVkLShift || vk == kPlatVkRShift) messageKey = kPlatVkShift;
  if (vk == kPlatVkLControl || vk == kPlatVkRControl) messageKey = kPlatVkControl;
  if (vk == kPlatVkLMenu || vk == kPlatVkRMenu) messageKey = kPlatVkMenu;
  // Alt combinations, Alt itself and F10 are system keys.
  bool system = altHeld || messageKey == kPlatVkMenu || messageKey == kPlatVkF10;
  uint32_t message = down ? (system ? kPlatMsgSysKeyDown : kPlatMsgKeyDown) : (system ? kPlatMsgSysKeyUp : kPlatMsgKeyUp);
  if (down && repeat && FoldRepeat(window, message, messageKey)) {
    // The text that follows this folded repeat in the same pump is dropped by plat_EventText.
    State().foldedTextWindow = window;
    return;
  }
  // The repeat count 1 sits in the low 16 bits and the scan code in bits 16 to 23: scan code 0x1E
  // gives 0x001E0001.
  uint32_t data = 1u | ((static_cast<uint32_t>(scanCode) & 0xFFu) << 16);
  if (altHeld) data |= kPlatKeyDataAlt;
  // A key-up carries both the previous-state and up flags; a repeated key-down carries only the
  // previous-state flag.
  if (!down) data |= kPlatKeyDataPrevious | kPlatKeyDataUp;
  else if (repeat) data |= kPlatKeyDataPrevious;
  Enqueue(window, message, static_cast<uintptr_t>(messageKey), PackKeyData(data));
}

void plat_EventText(PlatWindowRec* window, const char* utf8, bool altHeld) {
  if (!plat_IsWindow(window) || !utf8) return;
  if (State().foldedTextWindow == window) return;  // the folded repeat's character already waits
  // Printable ASCII only: every byte of a multi-byte character is 0x80 or above and is dropped.
  for (const char* p = utf8; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c < 32 || c > 126) continue;
    // Each byte makes its own character message, a system one while Alt is held.
    Enqueue(window, altHeld ? kPlatMsgSysChar : kPlatMsgChar, c, PackKeyData(1u));
  }
}

void plat_EventMouseMove(PlatWindowRec* window, int clientX, int clientY, bool leftHeld) {
  if (!plat_IsWindow(window)) return;
  auto& queue = State().queue;
  PlatMessage move{window, kPlatMsgMouseMove, leftHeld ? 1u : 0u, PackPoint(clientX, clientY)};
  // The system makes one move message from the pointer's latest position, however often it moved.
  if (!queue.empty() && queue.back().message == kPlatMsgMouseMove && queue.back().window == window) {
    queue.back() = move;
  } else {
    queue.push_back(move);
  }
}

void plat_EventMouseButton(PlatWindowRec* window, bool down, int clientX, int clientY) {
  if (!plat_IsWindow(window)) return;
  Enqueue(window, down ? kPlatMsgLButtonDown : kPlatMsgLButtonUp, down ? 1u : 0u, PackPoint(clientX, clientY));
}

// Only a flag is set; no message is queued.
void plat_EventQuitRequest() { State().quitRequested = true; }

void plat_EventClose(PlatWindowRec* window) {
  // The request is recorded even when the window is no longer valid.
  plat_EventQuitRequest();
  if (!plat_IsWindow(window)) return;
  Enqueue(window, kPlatMsgClose, 0, 0);
}

// ---- the queue ---------------------------------------------------------------------------------

bool plat_PeekMessage(PlatMessage* msg, bool remove) {
  // Each peek pumps the back end and services sound, so a program polling messages keeps sound
  // going.
  gOps->pump();
  plat_SoundService();
  auto& state = State();
  // A key event's text comes in the same pump as the key event itself.
  state.foldedTextWindow = nullptr;
  if (!state.queue.empty()) {
    if (msg) *msg = state.queue.front();
    if (remove) state.queue.pop_front();
    return true;
  }
  // The quit message comes only once every queued message has been taken.
  if (state.quitPending) {
    if (msg) *msg = PlatMessage{nullptr, kPlatMsgQuit, static_cast<uintptr_t>(state.quitCode), 0};
    if (remove) state.quitPending = false;
    return true;
  }
  return false;
}

int plat_GetMessage(PlatMessage* msg) {
  PlatMessage taken{};
  for (;;) {
    if (plat_PeekMessage(&taken, true)) break;
    // Waits up to 100 ms between peeks; a failed wait ends the call with -1.
    if (!gOps->wait(100)) return -1;
  }
  if (msg) *msg = taken;
  // Returns 0 for quit and 1 for any other message, as a message loop expects.
  return taken.message == kPlatMsgQuit ? 0 : 1;
}

bool plat_WaitMessage(int timeoutMs) {
  if (plat_PeekMessage(nullptr, false)) return true;
  gOps->wait(timeoutMs);
  return plat_PeekMessage(nullptr, false);
}

bool plat_TranslateMessage(const PlatMessage* msg) {
  if (!msg) return false;
  // Characters come from text events, so translating only reports whether the message was a key
  // message.
  switch (msg->message) {
    case kPlatMsgKeyDown:
    case kPlatMsgKeyUp:
    case kPlatMsgSysKeyDown:
    case kPlatMsgSysKeyUp: return true;
    default: return false;
  }
}

intptr_t plat_DispatchMessage(const PlatMessage* msg) {
  if (!msg || !plat_IsWindow(msg->window)) return 0;
  return msg->window->proc(msg->window, msg->message, msg->wParam, msg->lParam);
}

intptr_t plat_SendMessage(PlatWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!plat_IsWindow(window)) return 0;
  return window->proc(window, message, wParam, lParam);
}

bool plat_PostMessage(PlatWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!plat_IsWindow(window)) return false;
  Enqueue(window, message, wParam, lParam);
  return true;
}

intptr_t plat_DefWindowProc(PlatWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  (void)wParam;
  (void)lParam;
  // Only a close message has a default action, destroying the window; every message returns 0.
  if (message == kPlatMsgClose) plat_DestroyWindow(window);
  return 0;
}

void plat_PostQuitMessage(int exitCode) {
  auto& state = State();
  // A second quit while one waits is ignored, and the first exit code is kept.
  if (state.quitPending) return;
  state.quitPending = true;
  state.quitPosted = true;
  state.quitCode = exitCode;
}

bool plat_QuitPosted() { return State().quitPosted; }

bool plat_QuitRequested() { return State().quitRequested; }

// ---- mouse, cursor, keys -----------------------------------------------------------------------

void plat_SetCursorPos(int x, int y) { gOps->cursorSetPos(x, y); }

void plat_GetCursorPos(int* x, int* y) {
  int cx = 0, cy = 0;
  gOps->cursorGetPos(&cx, &cy);
  if (x) *x = cx;
  if (y) *y = cy;
}

int plat_ShowCursor(bool show) {
  auto& state = State();
  // Starting from 0, a hide gives -1 and hides the cursor; a show then gives 0 and shows it again.
  state.cursorCount += show ? 1 : -1;
  gOps->cursorVisible(state.cursorCount >= 0);
  return state.cursorCount;
}

void plat_ReleaseCapture() { gOps->releaseCapture(); }

bool plat_AsyncKeyDown(int vk) {
  // Codes outside 0 to 255 read as up without asking the back end.
  if (vk < 0 || vk > 255) return false;
  return gOps->asyncKey(vk);
}

bool plat_SystemKeysLock(PlatKeyFilter filter) {
  auto& state = State();
  // Locking again replaces the filter; the screen saver is kept off while locked.
  state.keyFilter = filter;
  state.locked = true;
  gOps->screenSaver(false);
  return true;
}

void plat_SystemKeysUnlock() {
  auto& state = State();
  // Unlocking only undoes a lock, so an unmatched unlock does not turn the screen saver on.
  if (!state.locked) return;
  state.keyFilter = nullptr;
  state.locked = false;
  gOps->screenSaver(true);
}

// ---- test back end's scripted input -------------------------------------------------------------

void plat_TestSetPumpHook(void (*hook)(void* user), void* user) {
  gTestPumpHook = hook;
  gTestPumpUser = user;
}

void plat_TestInputReset() {
  auto& state = State();
  // Records are dropped without destroy messages or back-end calls; registered classes stay.
  state.windows.clear();
  state.queue.clear();
  state.quitPending = false;
  state.quitPosted = false;
  state.quitRequested = false;
  state.quitCode = 0;
  state.cursorCount = 0;
  state.keyFilter = nullptr;
  state.locked = false;
  state.foldedTextWindow = nullptr;
  gTest = TestInput{};
}

void plat_TestSetKeyHeld(int vk, bool held) {
  if (vk >= 0 && vk < 256) gTest.held[vk] = held;
}

void plat_TestKeyEvent(int vk, bool down) {
  if (vk < 0 || vk > 255) return;
  // A down while the key is already held is a repeat; the scan code passed is the key code itself.
  bool repeat = down && gTest.held[vk];
  gTest.held[vk] = down;
  // Alt is read after held is updated, so pressing Alt itself already counts as Alt held.
  bool alt = TestAsyncKey(kPlatVkMenu);
  plat_EventKey(plat_WindowNewest(), vk, down, repeat, alt, vk);
}

void plat_TestTypeText(const char* text) { plat_EventText(plat_WindowNewest(), text, TestAsyncKey(kPlatVkMenu)); }

void plat_TestMouseMove(int clientX, int clientY) {
  PlatWindowRec* window = plat_WindowNewest();
  // With no window the stored cursor stays, and the move event is ignored.
  if (window) {
    gTest.cursorX = window->x + clientX;
    gTest.cursorY = window->y + clientY;
  }
  plat_EventMouseMove(window, clientX, clientY, gTest.held[kPlatVkLButton]);
}

void plat_TestMouseButton(bool down) {
  gTest.held[kPlatVkLButton] = down;
  PlatWindowRec* window = plat_WindowNewest();
  if (!window) return;
  // The click lands at the stored cursor position, made relative to the newest window.
  plat_EventMouseButton(window, down, gTest.cursorX - window->x, gTest.cursorY - window->y);
}

void plat_TestCloseRequest() { plat_EventClose(plat_WindowNewest()); }

void plat_TestSetScreenSize(int width, int height) {
  gTest.screenWidth = width;
  gTest.screenHeight = height;
}

size_t plat_TestQueueLength() { return State().queue.size(); }
size_t plat_TestWindowRecords() { return State().windows.size(); }

bool plat_TestQueueAt(size_t index, PlatMessage* msg) {
  auto& queue = State().queue;
  if (index >= queue.size()) return false;
  if (msg) *msg = queue[index];
  return true;
}

bool plat_TestSystemKeysLocked() { return State().locked; }
bool plat_TestCaptureReleased() { return gTest.captureReleased; }
