#pragma once
// What the crash log says about the signal: number, code and fault address,
// and optionally the Mach-style exception that led to it.

#include <cstdint>

namespace analytics::crash {

struct CrashSignalInfo {
  static constexpr int kMaxMachCodes = 8;
  int signo = 0;
  int code = 0;
  std::uint64_t address = 0;
  bool hasMachException = false;
  std::uint64_t machType = 0;
  std::uint64_t machCodes[kMaxMachCodes] = {};
  int machCodeCount = 0;
};

}  // namespace analytics::crash
