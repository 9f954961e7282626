// The real back ends' SDL video: started once, by whichever window, dialog or OpenGL context comes
// first, with what a program of ours sharing the desktop with others needs.
#include <SDL.h>

#include "platform/plat_internal.h"

bool plat_SdlVideoStart() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // Read at each press. The click that brings a window of ours forward is a click on it, as on
  // Windows; SDL on X11 would drop a press that comes within 10 ms of the focus.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Read once, as the video starts. The screen may blank and lock beside the launcher and the
  // dialogs; only the game's lock of the system keys holds the saver off (plat_SystemKeysLock).
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Read as each window is made. A window asking to bypass the compositor can suspend compositing
  // for the whole desktop: only the game's full-screen picture asks (plat_window_sdl.cpp).
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}
