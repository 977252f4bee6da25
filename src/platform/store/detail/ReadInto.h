#pragma once
// The one read loop of the store's file helpers.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>

#include "platform/core/Descriptor.h"

namespace plat::detail {

// Appends up to `count` bytes read from `fd` to `out`; fewer only where the
// file ends. 0, or the errno of the read that failed (what was read before
// it stays appended).
inline int readInto(int fd, size_t count, std::string& out) {
  char buffer[65536];
  while (count > 0) {
    const ssize_t n = retryOnInterrupt([&] { return ::read(fd, buffer, std::min(count, sizeof buffer)); });
    if (n < 0) return errno;
    if (n == 0) return 0;
    out.append(buffer, static_cast<size_t>(n));
    count -= static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace plat::detail
