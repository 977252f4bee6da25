/*
 * Maps each crash result code to the fixed text used in logs.
 */
#include "analytics/crash/CrashLogError.h"

namespace analytics::crash {

const char* crashLogErrorText(int code) {
  switch (code) {
    case kCrashOk: return "No error";
    case kCrashUnknown: return "Unknown error";
    case kCrashOutputFile: return "Output file can not be opened (or written to)";
    case kCrashNoMemory: return "No memory available";
    case kCrashNotSupported: return "Operation not supported";
    case kCrashInvalidArgument: return "Invalid argument";
    case kCrashInternal: return "Internal error";
    case kCrashAccessDenied: return "Access denied";
    case kCrashNotFound: return "Not found";
    case kCrashInvalidData: return "The input data is in an unknown or invalid format.";
  }
  // Codes outside the enumeration, including negative ones, fall through the switch to here.
  return "Unhandled error code";
}

}  // namespace analytics::crash
