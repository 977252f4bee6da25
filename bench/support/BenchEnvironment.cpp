/*
 * Sets the variables the GL driver reads at start-up, and reads the thread count given after
 * --threads on the command line.
 */
#include "BenchEnvironment.h"

#include <stdlib.h>

#include <cstring>
#include <string>

namespace vxbench {

void useHeadlessGl(int threads) {
  if (threads > 0) setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
  else setenv("LP_NUM_THREADS", "2", 0);
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("EGL_PLATFORM", "surfaceless", 0);
}

// A trailing --threads with no value is ignored; 0 or text after it gives 1.
int threadsArgument(int argc, char** argv, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--threads") == 0) return std::max(1, atoi(argv[i + 1]));
  return fallback;
}

}  // namespace vxbench
