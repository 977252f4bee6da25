/*
 * Builds a process description from three files. /proc/<pid>/stat gives the name, parent and start
 * ticks, /proc/stat gives the boot time, and /proc/<pid>/status gives the tracer. A stat line that
 * cannot be read or has no parenthesised name gives null; the other files only leave fields at
 * their defaults.
 */
#include "analytics/crash/TallyCrashProcessInfo.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace analytics::crash {

std::unique_ptr<TallyCrashProcessInfo> TallyCrashProcessInfo::currentProcessInfo() {
  return withProcessID(getpid());
}

std::unique_ptr<TallyCrashProcessInfo> TallyCrashProcessInfo::withProcessID(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  std::ifstream stat(dir + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return nullptr;
  // "pid (comm) state ppid ..."; the name may hold spaces and parentheses.
  const auto open = line.find('(');
  const auto close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return nullptr;
  auto info = std::unique_ptr<TallyCrashProcessInfo>(new TallyCrashProcessInfo);
  info->processID_ = pid;
  info->processName_ = line.substr(open + 1, close - open - 1);
  // Skips the ')' and the space after it, so the stream starts at the state, which is field 3.
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  unsigned long long startTicks = 0;
  for (int i = 3; rest >> field; ++i) {  // field numbers as proc(5) counts them
    if (i == 4) info->parentProcessID_ = static_cast<pid_t>(std::stol(field));
    if (i == 22) {
      startTicks = std::stoull(field);
      break;
    }
  }
  // Start time: boot time plus the ticks since boot.
  std::ifstream procStat("/proc/stat");
  long long boot = 0;
  for (std::string l; std::getline(procStat, l);)
    if (l.rfind("btime ", 0) == 0) boot = std::stoll(l.substr(6));
  const long hz = sysconf(_SC_CLK_TCK);
  if (hz > 0) {
    // With 100 ticks per second and 12345 start ticks, the start is boot plus 123 seconds and
    // 450000 microseconds.
    info->startTime_.seconds = boot + static_cast<std::int64_t>(startTicks / static_cast<unsigned long long>(hz));
    info->startTime_.microseconds =
        static_cast<std::int64_t>(startTicks % static_cast<unsigned long long>(hz)) * 1000000 / hz;
  }
  std::ifstream status(dir + "/status");
  for (std::string l; std::getline(status, l);)
    if (l.rfind("TracerPid:", 0) == 0) info->traced_ = std::stol(l.substr(10)) != 0;
  return info;
}

}  // namespace analytics::crash
