#pragma once
// Assertions of programming contracts. A failed assertion writes its fixed
// message to the console and aborts the program; it is never a recoverable
// error. Input, network and driver failures are returned as `Error` instead.

#include <string_view>

namespace plat {

[[noreturn]] void assertionFailed(std::string_view message);

}  // namespace plat

#define VX_ASSERT(cond, message)                       \
  do {                                                 \
    if (!(cond)) ::plat::assertionFailed(message);     \
  } while (0)
