/*
 * Builds the crash reporter's errors in the crash reporter domain. A system-call error carries the
 * given description at code 1, with a POSIX-domain error for `err` and its strerror text beneath
 * it.
 */
#include "analytics/crash/CrashReporterError.h"

#include <cstring>
#include <memory>

namespace analytics::crash {

plat::Error crashReporterError(long code, const std::string& description) {
  return plat::Error::withDescription(kCrashReporterErrorDomain, code, description);
}

plat::Error crashReporterPosixError(int err, const std::string& description) {
  auto underlying = std::make_shared<const plat::Error>(
      plat::Error::withDescription(kPosixErrorDomain, err, std::strerror(err)));
  return plat::Error(kCrashReporterErrorDomain, kCrashReporterOperatingSystemError,
                     {{plat::kLocalizedDescriptionKey, description}}, underlying);
}

}  // namespace analytics::crash
