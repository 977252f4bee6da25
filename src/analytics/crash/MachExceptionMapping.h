#pragma once
// Which signal a Mach exception turns into. Linux has no Mach exceptions and
// no exception server; the table is kept for crash logs that carry a Mach
// exception, with the host's own signal numbers and codes.

#include <cstdint>

namespace analytics::crash {

struct MachExceptionSignal {
  int signo = 0;
  int code = 0;
  std::uint64_t address = 0;
};

// False (no mapping) for fewer than 2 codes or a type outside 1-6, and for
// an emulation exception on a host without SIGEMT.
bool machExceptionToSignal(std::uint64_t type, const std::uint64_t* codes, int count, MachExceptionSignal* out);

}  // namespace analytics::crash
