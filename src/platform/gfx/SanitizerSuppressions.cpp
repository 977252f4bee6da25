#include "platform/gfx/SanitizerSuppressions.h"

namespace plat {

void linkSanitizerSuppressions() {}

}  // namespace plat

#if defined(__SANITIZE_ADDRESS__)
// Read by the leak checker of the sanitizer builds only.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\nleak:libpangocairo-1.0.so\n"
         "leak:libharfbuzz.so\nleak:libglib-2.0.so\nleak:libdbus-1.so\nleak:libX11.so\nleak:libSDL2-2.0.so\n";
}
#endif
