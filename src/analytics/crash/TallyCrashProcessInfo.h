#pragma once
// A process's id, name, parent and start time, read once from /proc before
// any crash.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace analytics::crash {

class TallyCrashProcessInfo {
 public:
  struct StartTime {
    std::int64_t seconds = 0;
    std::int64_t microseconds = 0;
  };

  // The own process, or null.
  static std::unique_ptr<TallyCrashProcessInfo> currentProcessInfo();
  // Null when the process does not exist or cannot be read.
  static std::unique_ptr<TallyCrashProcessInfo> withProcessID(pid_t pid);

  pid_t processID() const { return processID_; }
  const std::string& processName() const { return processName_; }
  pid_t parentProcessID() const { return parentProcessID_; }
  StartTime startTime() const { return startTime_; }
  // A debugger traces the process.
  bool isTraced() const { return traced_; }

 private:
  pid_t processID_ = 0;
  std::string processName_;
  pid_t parentProcessID_ = 0;
  StartTime startTime_;
  bool traced_ = false;
};

}  // namespace analytics::crash
