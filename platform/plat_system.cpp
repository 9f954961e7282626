#include "platform/plat_system.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/plat_internal.h"
#include "platform/test/plat_system.h"

namespace {

bool gTestBackend = false;
bool gTestIsNT = false;
PlatTerminateHook gTerminateHook = nullptr;

// A message box only makes sense where SDL runs a real display.
bool DisplayAvailable() {
  if (gTestBackend || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// Characters a line of the fatal box holds: SDL's box does not wrap, and a message naming a path
// would run past both sides of a 640-pixel screen.
constexpr size_t kBoxLineLength = 60;

}  // namespace

std::string plat_MessageBoxText(const char* text, size_t width) {
  const std::string in = text ? text : "";
  if (width == 0) return in;
  std::string out, line;
  auto endLine = [&] {
    if (!out.empty()) out += '\n';
    out += line;
    line.clear();
  };
  for (size_t at = 0; at <= in.size();) {
    size_t end = in.find(' ', at);
    if (end == std::string::npos) end = in.size();
    std::string word = in.substr(at, end - at);
    at = end + 1;
    // A word longer than a line (a path) is cut after a "/" where it has one, else where it must be.
    while (word.size() > width) {
      size_t cut = word.rfind('/', width - 1);
      cut = cut == std::string::npos || cut == 0 ? width : cut + 1;
      if (!line.empty()) endLine();
      line = word.substr(0, cut);
      endLine();
      word.erase(0, cut);
    }
    if (!line.empty() && line.size() + 1 + word.size() > width) endLine();
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) endLine();
  return out;
}

void plat_SystemSelectBackend(PlatBackend backend) { gTestBackend = backend == kPlatBackendTest; }

bool plat_IsWindowsNT() { return gTestBackend && gTestIsNT; }
void plat_TestSetWindowsNT(bool isNT) { gTestIsNT = isNT; }

void plat_SetTerminateHook(PlatTerminateHook hook) { gTerminateHook = hook; }

void plat_FatalAppExit(const char* message) {
  const char* text = message ? message : "";
  if (gTerminateHook) gTerminateHook(text);
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
  if (DisplayAvailable()) {
    const std::string box = plat_MessageBoxText(text, kBoxLineLength);
    // Over the program's window, so that a click beside the box does not bury it under that window.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Fatal error", box.c_str(),
                             static_cast<SDL_Window*>(plat_ProgramWindowNative()));
  }
  _exit(3);
}

void plat_QuietExit(int code) {
  if (gTerminateHook) gTerminateHook("");
  std::fflush(stderr);
  _exit(code);
}

bool plat_ModulePresent(const char* name) {
  if (!name || !*name) return false;
  void* handle = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) handle = dlopen(name, RTLD_LAZY);
  if (!handle) return false;
  dlclose(handle);
  return true;
}
