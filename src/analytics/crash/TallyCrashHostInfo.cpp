/*
 * Reads the kernel release string with uname and parses its leading numbers into major, minor and
 * revision.
 */
#include "analytics/crash/TallyCrashHostInfo.h"

#include <sys/utsname.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

namespace analytics::crash {

TallyCrashHostInfo TallyCrashHostInfo::currentHostInfo() {
  utsname u{};
  if (uname(&u) != 0) plat::assertionFailed("Failed to fetch kern.osrelease value " + std::to_string(errno) + ": " + std::strerror(errno));
  return fromRelease(u.release);
}

TallyCrashHostInfo TallyCrashHostInfo::fromRelease(const std::string& release) {
  TallyCrashHostInfo info;
  std::uint32_t* parts[3] = {&info.version_.major, &info.version_.minor, &info.version_.revision};
  std::size_t i = 0;
  bool ok = true;
  // Every pass after the first needs a dot. "5.10.0-18-amd64" yields 5, 10 and 0 and stops at the
  // dash. "6.1" fails on the third part, logs, and keeps 6, 1 and 0.
  for (int n = 0; n < 3; ++n) {
    if (n > 0) {
      if (i >= release.size() || release[i] != '.') { ok = false; break; }
      ++i;
    }
    const std::size_t start = i;
    std::uint32_t v = 0;
    while (i < release.size() && release[i] >= '0' && release[i] <= '9') v = v * 10 + static_cast<std::uint32_t>(release[i++] - '0');
    if (i == start) { ok = false; break; }
    *parts[n] = v;
  }
  // After the numbers, only the end of the string, a '-' or a '+' may follow.
  if (ok && i < release.size() && release[i] != '-' && release[i] != '+') ok = false;
  if (!ok) plat::logf("Unexpected kern.osrelease string format: %@", release);
  return info;
}

}  // namespace analytics::crash
