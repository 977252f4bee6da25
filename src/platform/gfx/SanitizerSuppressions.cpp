#include "platform/gfx/SanitizerSuppressions.h"

namespace plat {

void linkSanitizerSuppressions() {}

}  // namespace plat

#if defined(__SANITIZE_ADDRESS__)
// Read by the leak checker of the sanitizer builds only. These libraries
// keep caches and per-thread state to the end of the process; Mesa's
// software rasteriser now and then leaves a block of its own behind.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\nleak:libpangocairo-1.0.so\n"
         "leak:libharfbuzz.so\nleak:libglib-2.0.so\nleak:libdbus-1.so\nleak:libX11.so\nleak:libSDL2-2.0.so\n"
         "leak:swrast_dri.so\n";
}
#endif
