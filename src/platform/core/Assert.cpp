#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/Log.h"

namespace plat {

void assertionFailed(std::string_view message) {
  // Straight to stderr as well: the log sink may be a test capture.
  std::fprintf(stderr, "*** Assertion failure: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace plat
