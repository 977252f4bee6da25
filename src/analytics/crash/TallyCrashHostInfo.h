#pragma once
// The kernel's version, read once from its release string.

#include <cstdint>
#include <string>

namespace analytics::crash {

class TallyCrashHostInfo {
 public:
  struct Version {
    std::uint32_t major = 0, minor = 0, revision = 0;
  };

  // The running kernel (uname's release).
  static TallyCrashHostInfo currentHostInfo();
  // Parses "major.minor.revision"; Linux's own suffix ("-18-amd64") is part
  // of the form. Any other text logs the format message and keeps the
  // numbers read before it.
  static TallyCrashHostInfo fromRelease(const std::string& release);

  Version kernelVersion() const { return version_; }

 private:
  Version version_;
};

}  // namespace analytics::crash
