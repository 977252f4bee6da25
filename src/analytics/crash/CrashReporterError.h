#pragma once
// The crash reporter's errors: domain "CrashReporterErrorDomain", the
// description in the user info and, for a failed system call, the system's
// error beneath it.

#include <string>

#include "platform/core/Error.h"

namespace analytics::crash {

inline constexpr const char* kCrashReporterErrorDomain = "CrashReporterErrorDomain";
inline constexpr const char* kPosixErrorDomain = "NSPOSIXErrorDomain";

enum CrashReporterErrorCode : long {
  kCrashReporterUnknownError = 0,
  kCrashReporterOperatingSystemError = 1,
  kCrashReporterInvalidCrashReport = 2,
  kCrashReporterResourceBusy = 3,
};

plat::Error crashReporterError(long code, const std::string& description);
// Code 1 with the POSIX error `err` beneath it.
plat::Error crashReporterPosixError(int err, const std::string& description);

}  // namespace analytics::crash
