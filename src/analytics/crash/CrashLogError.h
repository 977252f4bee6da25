#pragma once
// The result codes of every crash-time operation, with their log texts.

namespace analytics::crash {

enum CrashLogError : int {
  kCrashOk = 0,
  kCrashUnknown = 1,
  kCrashOutputFile = 2,
  kCrashNoMemory = 3,
  kCrashNotSupported = 4,
  kCrashInvalidArgument = 5,
  kCrashInternal = 6,
  kCrashAccessDenied = 7,
  kCrashNotFound = 8,
  kCrashInvalidData = 9,
};

// The text of a code; any code outside the table reads "Unhandled error code".
const char* crashLogErrorText(int code);

}  // namespace analytics::crash
