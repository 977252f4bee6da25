#include "platform/media/audio/detail/AlsaLog.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/core/Log.h"

namespace plat::detail {

namespace {

// The shape of ALSA's error handler and of the call that installs it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using AlsaSetHandler = int (*)(AlsaErrorHandler handler);

void forwardAlsaError(const char* /*file*/, int /*line*/, const char* function, int /*err*/, const char* fmt, ...) {
  char text[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  Log::write(std::string("ALSA: ") + (function ? function : "") + ": " + text);
}

}  // namespace

void AlsaLog::install() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Kept loaded for the life of the process: SDL's own load of the same
    // library then shares the handler set here.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<AlsaSetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(forwardAlsaError);
  });
}

}  // namespace plat::detail
