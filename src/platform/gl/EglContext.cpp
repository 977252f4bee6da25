/*
 * Makes OpenGL ES 2.0 contexts on one process-wide EGL display. openDisplay picks Mesa's
 * surfaceless platform when neither DISPLAY nor WAYLAND_DISPLAY is set and that client extension
 * exists, otherwise the default display, and initialises it exactly once. create then binds the ES
 * API, chooses a config only when the display cannot make config-less contexts, and wraps the new
 * context. makeCurrent, isCurrent and release act on the calling thread's current context, which
 * the destructor clears before destroying its own.
 */
#include "platform/gl/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <stdlib.h>

#include <cstring>
#include <mutex>

namespace plat {

namespace {

// Whole-word search of the client extension list: a hit counts only when bounded by a space or the
// list's ends, so a name that is the prefix of a longer one is not taken for it.
bool hasClientExtension(const char* name) {
  const char* list = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!list) return false;
  const size_t n = strlen(name);
  for (const char* p = strstr(list, name); p; p = strstr(p + 1, name)) {
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

bool displayPresent() {
  const char* x = getenv("DISPLAY");
  const char* w = getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

Error eglError(long code, const std::string& reason) {
  return Error::withDescription("VXEglErrorDomain", code, "EglContext: " + reason);
}

// The display is opened once per process and never terminated: EGL displays
// are process-wide and other contexts may still use it.
Result<EGLDisplay> openDisplay() {
  static std::once_flag once;
  static EGLDisplay display = EGL_NO_DISPLAY;
  // The lambda runs only once even when it fails: a display that could not be opened or
  // initialised leaves `display` at EGL_NO_DISPLAY, and every later call reports the same error
  // without trying again.
  std::call_once(once, [] {
    EGLDisplay d = EGL_NO_DISPLAY;
    if (!displayPresent() && hasClientExtension("EGL_MESA_platform_surfaceless")) {
      auto getPlatformDisplay =
          reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
      if (getPlatformDisplay) d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (d == EGL_NO_DISPLAY) d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) return;
    display = d;
  });
  if (display == EGL_NO_DISPLAY) return eglError(1, "no EGL display");
  return display;
}

}  // namespace

Result<std::unique_ptr<EglContext>> EglContext::create(const EglContext* shareWith) {
  EGLDisplay display = VX_TRY(openDisplay());
  // eglBindAPI sets the API for the calling thread, so it is done on every create.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) return eglError(2, "OpenGL ES API unavailable");
  // Surfaceless contexts need no config; a display that lacks that extension
  // gets the first ES 2.0 config.
  EGLConfig config = EGL_NO_CONFIG_KHR;
  const char* ext = eglQueryString(display, EGL_EXTENSIONS);
  if (!ext || !strstr(ext, "EGL_KHR_no_config_context")) {
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
      return eglError(3, "no OpenGL ES 2.0 config");
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext share = shareWith ? static_cast<EGLContext>(shareWith->context_) : EGL_NO_CONTEXT;
  EGLContext context = eglCreateContext(display, config, share, contextAttributes);
  if (context == EGL_NO_CONTEXT) return eglError(4, "eglCreateContext failed");
  return std::unique_ptr<EglContext>(new EglContext(display, context));
}

// Releasing first keeps the calling thread from being left with a destroyed context current; a
// context current on another thread is not released here.
EglContext::~EglContext() {
  if (isCurrent()) release();
  eglDestroyContext(static_cast<EGLDisplay>(display_), static_cast<EGLContext>(context_));
}

bool EglContext::makeCurrent() {
  if (isCurrent()) return true;
  return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_)) == EGL_TRUE;
}

bool EglContext::isCurrent() const { return eglGetCurrentContext() == static_cast<EGLContext>(context_); }

void EglContext::release() {
  eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

}  // namespace plat
