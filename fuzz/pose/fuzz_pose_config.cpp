// pose.cfg documents into a pose reader.
#include <cstdint>
#include <string>

#include "QuietLog.h"
#include "pose/VXPoseParser.h"

// Silences logging once, before any input runs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  silenceLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pose::VXPoseParser parser;
  // The result is discarded; only a crash or sanitizer report counts as a failure.
  parser.parseConfigFile(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
