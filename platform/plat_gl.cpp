/*
 * Creates and tracks OpenGL contexts over SDL, either on the program's own OpenGL window or on a
 * new hidden 640 x 480 window, and hands the engine a table of GL entry points. The first context
 * that loads successfully fills gRealFunctions, and the glViewport and glScissor slots are then
 * replaced with wrappers that scale 640 x 480 coordinates into the current drawable. plat_Gl
 * returns that table unless a test has installed its own with plat_GlSetFunctions; on the test
 * back end, availability and creation also follow plat_TestGlSetAvailable. gCurrent follows the
 * context last created or made current here, and swaps on the program's window are wrapped in the
 * frame pacer.
 */
#include "platform/plat_gl.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/plat_backend.h"
#include "platform/plat_frame_pace.h"
#include "platform/plat_internal.h"
#include "platform/test/plat_gl.h"
#include "platform/plat_present.h"
#include "platform/plat_screen_fit.h"

// One context and the window it draws into; ownWindow marks a hidden window created here, which
// plat_GlContextDelete destroys along with the context and whose swaps are not paced.
struct PlatGlContext {
  SDL_Window* window;
  bool ownWindow;
  SDL_GLContext context;
};

namespace {

// The driver's entry points, filled by LoadRealFunctions while a context is current; until then
// every slot is null.
PlatGlFunctions gRealFunctions{};
// Set only when both Viewport and GetString resolved, so after a failed load the next context
// tries again.
bool gRealFunctionsLoaded = false;
// A test's function table; while set, plat_Gl returns it instead of gRealFunctions.
const PlatGlFunctions* gInstalled = nullptr;
// What plat_GlAvailable reports on the test back end, and whether contexts may be created there.
bool gTestAvailable = false;
// -1 means unchecked, 0 means the probe failed and 1 means a probe context was made; the probe
// runs once and its answer is kept for the rest of the run.
int gAvailable = -1;  // not checked yet
// Null after plat_GlMakeCurrent(nullptr) or after the context it names is deleted.
PlatGlContext* gCurrent = nullptr;

// Starts SDL video and loads the OpenGL library once; the load's result is ignored, so true means
// only that video is up.
bool VideoUp() {
  if (!plat_SdlVideoStart()) return false;
  // Keep the OpenGL library loaded for the life of the program, not just of one window: the
  // drivers it pulls in are expensive to load again and keep state across contexts.
  static const bool held = SDL_GL_LoadLibrary(nullptr) == 0;
  (void)held;
  return true;
}

// Sets the attributes the next window or context is created with; a null request, or a field of
// zero or less, falls back to 16-bit colour and a 16-bit depth buffer.
void SetAttributes(const PlatGlPixelFormat* requested) {
  // Colour depths of 16 or less ask for 5 bits per channel and anything larger asks for 8, so both
  // 24 and 32 give 8/8/8.
  int colour = requested && requested->colourBits > 0 ? requested->colourBits : 16;
  int depth = requested && requested->depthBits > 0 ? requested->depthBits : 16;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, colour <= 16 ? 5 : 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, colour <= 16 ? 5 : 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, colour <= 16 ? 5 : 8);
  // Alpha is taken as given, with no default; a null request gives none.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, requested ? requested->alphaBits : 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The compatibility profile keeps available the fixed-function calls loaded below, such as
  // glBegin, glMatrixMode and glLoadMatrixf.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

// glViewport and glScissor take the 640 x 480 screen's coordinates; a window whose drawable
// is larger (the desktop-sized full screen) shows that screen scaled to fit, aspect kept, centred.
void (*gDriverViewport)(int32_t, int32_t, int32_t, int32_t) = nullptr;
// The driver's own scissor, kept so FittedScissor can forward to it after the table's slot has
// been replaced.
void (*gDriverScissor)(int32_t, int32_t, int32_t, int32_t) = nullptr;

// The drawable's size now, so the picture follows a window that was resized or left full screen.
PlatScreenFit CurrentFit() {
  // With no current window, the size stays 0 x 0 and that is what gets fitted.
  int w = 0, h = 0;
  if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GL_GetDrawableSize(window, &w, &h);
  return plat_ScreenFitIn(w, h);
}

// Maps a rectangle from screen coordinates into the drawable: each value is scaled and rounded,
// and the fit's margins are added to the origin. For example, with scale 2, left 160 and top 0,
// (0, 0, 640, 480) becomes (160, 0, 1280, 960).
void Fit(void (*call)(int32_t, int32_t, int32_t, int32_t), int32_t x, int32_t y, int32_t w,
         int32_t h) {
  // The fit is read again on every call, so a resize between frames takes effect at the next
  // viewport or scissor call.
  const PlatScreenFit fit = CurrentFit();
  // lround rounds halves away from zero: at scale 1.5, a value of 3 gives 4.5, which becomes 5.
  auto scaled = [&](int32_t v) { return static_cast<int32_t>(std::lround(v * fit.scale)); };
  // The fit's top margin is its bottom one too: the screen is centred.
  call(fit.left + scaled(x), fit.top + scaled(y), scaled(w), scaled(h));
}

// These wrappers are only installed when the driver's function was found, so the pointer they
// forward to is set whenever they run.
void FittedViewport(int32_t x, int32_t y, int32_t w, int32_t h) { Fit(gDriverViewport, x, y, w, h); }
void FittedScissor(int32_t x, int32_t y, int32_t w, int32_t h) { Fit(gDriverScissor, x, y, w, h); }

// Casts the address SDL reports for the name to the slot's function type; a function the driver
// lacks leaves its slot null.
template <typename T>
void Load(T& slot, const char* name) {
  slot = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
}

// Loads the table from the current context, once; each call after a complete load returns at once.
void LoadRealFunctions() {
  if (gRealFunctionsLoaded) return;
  Load(gRealFunctions.Viewport, "glViewport");
  Load(gRealFunctions.Enable, "glEnable");
  Load(gRealFunctions.Disable, "glDisable");
  Load(gRealFunctions.PolygonMode, "glPolygonMode");
  Load(gRealFunctions.ShadeModel, "glShadeModel");
  Load(gRealFunctions.GetString, "glGetString");
  Load(gRealFunctions.ClearColor, "glClearColor");
  Load(gRealFunctions.Clear, "glClear");
  Load(gRealFunctions.ReadPixels, "glReadPixels");
  Load(gRealFunctions.Finish, "glFinish");
  Load(gRealFunctions.BindTexture, "glBindTexture");
  Load(gRealFunctions.TexImage2D, "glTexImage2D");
  Load(gRealFunctions.PixelStorei, "glPixelStorei");
  Load(gRealFunctions.TexParameteri, "glTexParameteri");
  Load(gRealFunctions.TexEnvi, "glTexEnvi");
  Load(gRealFunctions.GetTexImage, "glGetTexImage");
  Load(gRealFunctions.GetTexLevelParameteriv, "glGetTexLevelParameteriv");
  Load(gRealFunctions.GetTexParameteriv, "glGetTexParameteriv");
  // Drawing.
  Load(gRealFunctions.DepthMask, "glDepthMask");
  Load(gRealFunctions.DepthFunc, "glDepthFunc");
  Load(gRealFunctions.AlphaFunc, "glAlphaFunc");
  Load(gRealFunctions.BlendFunc, "glBlendFunc");
  Load(gRealFunctions.CullFace, "glCullFace");
  Load(gRealFunctions.ProvokingVertex, "glProvokingVertex");
  Load(gRealFunctions.Scissor, "glScissor");
  Load(gRealFunctions.ClearDepth, "glClearDepth");
  Load(gRealFunctions.MatrixMode, "glMatrixMode");
  Load(gRealFunctions.LoadIdentity, "glLoadIdentity");
  Load(gRealFunctions.LoadMatrixf, "glLoadMatrixf");
  Load(gRealFunctions.Scalef, "glScalef");
  Load(gRealFunctions.Translatef, "glTranslatef");
  Load(gRealFunctions.Begin, "glBegin");
  Load(gRealFunctions.End, "glEnd");
  Load(gRealFunctions.Color3f, "glColor3f");
  Load(gRealFunctions.Color3fv, "glColor3fv");
  Load(gRealFunctions.Color4fv, "glColor4fv");
  Load(gRealFunctions.Color4ub, "glColor4ub");
  Load(gRealFunctions.SecondaryColor3ub, "glSecondaryColor3ub");
  Load(gRealFunctions.TexCoord2f, "glTexCoord2f");
  Load(gRealFunctions.TexCoord3f, "glTexCoord3f");
  Load(gRealFunctions.Vertex3f, "glVertex3f");
  Load(gRealFunctions.Vertex4f, "glVertex4f");
  Load(gRealFunctions.GenTextures, "glGenTextures");
  Load(gRealFunctions.DeleteTextures, "glDeleteTextures");
  Load(gRealFunctions.GenFramebuffers, "glGenFramebuffers");
  Load(gRealFunctions.DeleteFramebuffers, "glDeleteFramebuffers");
  Load(gRealFunctions.BindFramebuffer, "glBindFramebuffer");
  Load(gRealFunctions.FramebufferTexture2D, "glFramebufferTexture2D");
  Load(gRealFunctions.GenRenderbuffers, "glGenRenderbuffers");
  Load(gRealFunctions.DeleteRenderbuffers, "glDeleteRenderbuffers");
  Load(gRealFunctions.BindRenderbuffer, "glBindRenderbuffer");
  Load(gRealFunctions.RenderbufferStorage, "glRenderbufferStorage");
  Load(gRealFunctions.FramebufferRenderbuffer, "glFramebufferRenderbuffer");
  Load(gRealFunctions.CheckFramebufferStatus, "glCheckFramebufferStatus");
  // Only Viewport and GetString decide success; any other function the driver lacks simply stays
  // null in the table.
  gRealFunctionsLoaded = gRealFunctions.Viewport && gRealFunctions.GetString;
  // The driver's pointers must be saved before the slots are overwritten; in the other order the
  // wrappers would forward to themselves.
  gDriverViewport = gRealFunctions.Viewport;
  gDriverScissor = gRealFunctions.Scissor;
  if (gDriverViewport) gRealFunctions.Viewport = FittedViewport;
  if (gDriverScissor) gRealFunctions.Scissor = FittedScissor;
}

// A hidden 640 x 480 OpenGL window, used for the availability probe and for contexts with no
// program window; null on failure.
SDL_Window* HiddenWindow() {
  return SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

}  // namespace

// Does nothing until SDL video has been initialised.
void plat_GlPrepareWindow() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SetAttributes(nullptr);
}

// The first real check creates and discards a context on a hidden window; the result is cached in
// gAvailable, and the test back end answers from gTestAvailable instead.
bool plat_GlAvailable() {
  if (plat_CurrentBackend() == kPlatBackendTest) return gTestAvailable;
  if (gAvailable < 0) {
    // Marked unavailable before the probe starts, so a failure at any step is cached and not
    // retried.
    gAvailable = 0;
    if (VideoUp()) {
      SetAttributes(nullptr);
      if (SDL_Window* window = HiddenWindow()) {
        if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
          gAvailable = 1;
          SDL_GL_DeleteContext(context);
        }
        SDL_DestroyWindow(window);
      }
    }
  }
  return gAvailable == 1;
}

// Uses the program's window when it was created with SDL_WINDOW_OPENGL, and otherwise a new hidden
// window that the context owns. The new context is made current and the table is loaded;
// described, when given, receives the sizes the driver actually granted.
PlatGlContext* plat_GlContextCreate(const PlatGlPixelFormat* requested, PlatGlPixelFormat* described) {
  // On the test back end, creation is refused unless the test made OpenGL available; after that it
  // goes through SDL just as on the real back ends.
  if (plat_CurrentBackend() == kPlatBackendTest && !gTestAvailable) return nullptr;
  if (!VideoUp()) return nullptr;
  SetAttributes(requested);
  auto* window = static_cast<SDL_Window*>(plat_ProgramWindowNative());
  bool own = false;
  if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
    window = HiddenWindow();
    own = true;
  } else {
    plat_DisplayReleasePresenter();  // the window's 2D presenter and this context do not share it
  }
  // Only a hidden window can be null here.
  if (!window) return nullptr;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    // Only a window created here is destroyed; the program's window stays, though its presenter
    // has already been released.
    if (own) SDL_DestroyWindow(window);
    return nullptr;
  }
  // LoadRealFunctions below reads the driver's addresses while this context is current.
  SDL_GL_MakeCurrent(window, context);
  // Each swap of the program's window waits for one refresh, never more: the pacer skips the
  // refreshes a game frame leaves out (see plat_frame_pace.h). The hidden windows never show theirs.
  if (!own) SDL_GL_SetSwapInterval(1);
  LoadRealFunctions();
  if (described) {
    // Read back from the current context, which may differ from the request: asking for 16 bits
    // may come back as 8/8/8, giving colourBits 24.
    int r = 0, g = 0, b = 0, a = 0, d = 0, s = 0;
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &r);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &g);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &b);
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &a);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &d);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &s);
    *described = PlatGlPixelFormat{requested ? requested->flags : 0u, r + g + b, r, g, b, a, d, s, 0};
  }
  // Each call allocates a new record, which plat_GlContextDelete frees.
  gCurrent = new PlatGlContext{window, own, context};
  return gCurrent;
}

// Null releases the context current on the current window and returns 0; otherwise returns 0 on
// success and -1 when SDL refuses, in which case gCurrent is left unchanged.
int32_t plat_GlMakeCurrent(PlatGlContext* context) {
  if (!context) {
    SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    gCurrent = nullptr;
    return 0;
  }
  if (SDL_GL_MakeCurrent(context->window, context->context) != 0) return -1;
  gCurrent = context;
  return 0;
}

PlatGlContext* plat_GlCurrent() { return gCurrent; }

// Null does nothing; the window is destroyed only when the context owns it.
void plat_GlContextDelete(PlatGlContext* context) {
  if (!context) return;
  // Released first so that no current binding refers to the deleted context.
  if (SDL_GL_GetCurrentContext() == context->context) SDL_GL_MakeCurrent(context->window, nullptr);
  if (gCurrent == context) gCurrent = nullptr;
  SDL_GL_DeleteContext(context->context);
  if (context->ownWindow) SDL_DestroyWindow(context->window);
  delete context;
}

// Always makes a new hidden window with the default attributes, whatever the program's window is,
// and leaves the new context current.
PlatGlContext* plat_GlContextCreateHidden() {
  if (plat_CurrentBackend() == kPlatBackendTest && !gTestAvailable) return nullptr;
  if (!VideoUp()) return nullptr;
  SetAttributes(nullptr);
  SDL_Window* window = HiddenWindow();
  if (!window) return nullptr;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    SDL_DestroyWindow(window);
    return nullptr;
  }
  SDL_GL_MakeCurrent(window, context);
  LoadRealFunctions();
  gCurrent = new PlatGlContext{window, true, context};
  return gCurrent;
}

// Swaps the context's window; only the program's window is paced, with plat_FramePaceBeforePresent
// before the swap and plat_FramePaceAfterPresent after it.
void plat_GlSwapBuffers(PlatGlContext* context) {
  if (!context) return;
  const bool shown = !context->ownWindow;  // a hidden window's frames are nobody's to pace
  if (shown) plat_FramePaceBeforePresent();
  SDL_GL_SwapWindow(context->window);
  if (shown) plat_FramePaceAfterPresent();
}

// Until a context has loaded it, the real table holds only nulls.
const PlatGlFunctions* plat_Gl() {
  if (gInstalled) return gInstalled;
  return &gRealFunctions;
}

// Only the pointer is kept, so the caller's table must outlive its installation; passing null
// returns plat_Gl to the real table.
void plat_GlSetFunctions(const PlatGlFunctions* functions) { gInstalled = functions; }

void plat_TestGlSetAvailable(bool available) { gTestAvailable = available; }
