// Device facts of the analytics client, read from Linux: uname for the
// machine and system names, statvfs for the disk, /proc for memory, boot time
// and thread times, /sys/class/power_supply for the battery.
#include <dirent.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>

#include "analytics/TallyUtil.h"
#include "platform/store/Paths.h"

namespace analytics {

namespace {

// A value of 0 means not yet computed, so a version that parses to 0 is recomputed on every call.
std::mutex gVersionMutex;
int gVersionInteger = 0;

// Only the first line is read. A missing or unreadable file gives an empty string.
std::string readLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Returns the first power-supply folder, in directory order, whose type reads "Battery". Mains
// supplies and other kinds are skipped.
std::optional<std::string> batteryFolder() {
  const std::string base = "/sys/class/power_supply";
  DIR* dir = opendir(base.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (readLine(base + "/" + name + "/type") == "Battery") {
      found = base + "/" + name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Reads all of /proc/meminfo on each call. A missing or unreadable key gives 0 and is logged.
uint64_t memoryFigure(const std::string& key) {
  std::ifstream in("/proc/meminfo");
  std::ostringstream text;
  text << in.rdbuf();
  auto v = TallyUtil::meminfoFigure(text.str(), key);
  if (!v) {
    TallyUtil::log(2, "Failed to fetch vm statistics");
    return 0;
  }
  return *v;
}

std::optional<struct statvfs> documentsFileSystem() {
  struct statvfs st {};
  // The figures describe the file system that holds the documents folder. On failure, errno goes
  // to the log.
  if (statvfs(plat::Paths::shared().documents().c_str(), &st) != 0) {
    TallyUtil::log(2, "Error Obtaining System Memory Info: Domain = %@, Code = %ld", "NSPOSIXErrorDomain",
                   static_cast<long>(errno));
    return std::nullopt;
  }
  return st;
}

// Recent-usage share (of 1000) of one thread of this process: its processor
// time over its lifetime so far. None when its stat line cannot be read.
std::optional<TallyUtil::ThreadUsage> threadUsage(const std::string& statPath, double uptime, long ticks) {
  std::string line = readLine(statPath);
  // The name sits in parentheses and may itself contain spaces or parentheses, so parsing starts
  // after the last ')'.
  size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 2));
  std::vector<std::string> f;
  for (std::string s; fields >> s;) f.push_back(s);
  // After the name: state is field 3, utime 14, stime 15, starttime 22.
  if (f.size() < 20) return std::nullopt;
  double cpu = (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(ticks);
  double alive = uptime - std::stod(f[19]) / static_cast<double>(ticks);
  TallyUtil::ThreadUsage u;
  // The share of its lifetime that the thread spent on the processor, capped at 1 and scaled to
  // 1000. Example: 2 s of processor time over 8 s alive gives 250. A thread not yet alive by this
  // reckoning gives 0.
  u.usage = alive > 0 ? static_cast<int>(std::min(1.0, cpu / alive) * 1000.0) : 0;
  return u;
}

}  // namespace

std::string TallyUtil::systemVersion() {
  utsname u{};
  // Empty when uname fails.
  return uname(&u) == 0 ? u.release : "";
}

int TallyUtil::systemVersionInteger(const std::string& version) {
  int result = 0;
  int scale = 10000;
  std::istringstream parts(version);
  std::string part;
  // Up to three dot-separated parts are weighted 10000, 100 and 1, and atoi keeps each part's
  // leading digits. Example: "6.1.0-18-amd64" gives 6, 1 and 0, which is 60100. Further parts are
  // ignored.
  for (int i = 0; i < 3 && std::getline(parts, part, '.'); ++i, scale /= 100) {
    result += std::atoi(part.c_str()) * scale;
  }
  return result;
}

int TallyUtil::getSystemVersionAsAnInteger() {
  std::lock_guard<std::mutex> lock(gVersionMutex);
  // The mutex lets only one caller compute and store the cached value.
  if (gVersionInteger == 0) gVersionInteger = systemVersionInteger(systemVersion());
  return gVersionInteger;
}

std::string TallyUtil::devicePlatform() {
  utsname u{};
  return uname(&u) == 0 ? u.machine : "";
}

float TallyUtil::getBatteryLevel() {
  auto folder = batteryFolder();
  if (!folder) return -100.0f;
  std::string capacity = readLine(*folder + "/capacity");
  // The capacity file's number is returned as read. An empty read counts as having no battery.
  return capacity.empty() ? -100.0f : static_cast<float>(std::atof(capacity.c_str()));
}

int TallyUtil::getBatteryState() {
  auto folder = batteryFolder();
  if (!folder) return 0;
  std::string status = readLine(*folder + "/status");
  if (status == "Charging") return 2;
  if (status == "Full") return 3;
  // Any other status, such as "Unknown", maps to 0.
  if (status == "Discharging" || status == "Not charging") return 1;
  return 0;
}

uint64_t TallyUtil::getFreeDiskspace() {
  auto st = documentsFileSystem();
  if (!st) return 0;
  // Blocks free to unprivileged users times the fragment size, in 64 bits so large disks do not
  // overflow. The log shows MiB: 5 GiB logs 5120.
  uint64_t bytes = static_cast<uint64_t>(st->f_bavail) * static_cast<uint64_t>(st->f_frsize);
  log(2, "%llu MiB Free memory available.", bytes >> 20);
  return bytes;
}

uint64_t TallyUtil::getDiskSize() {
  auto st = documentsFileSystem();
  if (!st) return 0;
  // Total blocks times the fragment size.
  uint64_t bytes = static_cast<uint64_t>(st->f_blocks) * static_cast<uint64_t>(st->f_frsize);
  log(2, "Memory Capacity of %llu MiB", bytes >> 20);
  return bytes;
}

int64_t TallyUtil::lastBootTime() {
  std::ifstream in("/proc/stat");
  std::string key;
  while (in >> key) {
    // /proc/stat lists boot time on the "btime" line, in seconds since 1970.
    if (key == "btime") {
      int64_t t = 0;
      if (in >> t) return t;
      break;
    }
    std::string rest;
    // The rest of a line that does not match is skipped, so the next read starts at the next key.
    std::getline(in, rest);
  }
  log(2, "Failed to get last boot time");
  return 0;
}

std::optional<uint64_t> TallyUtil::meminfoFigure(const std::string& meminfo, const std::string& key) {
  std::istringstream in(meminfo);
  std::string line;
  while (std::getline(in, line)) {
    // The colon makes the match exact: "Active" does not match the line "Active(anon):".
    if (line.compare(0, key.size() + 1, key + ":") != 0) continue;
    std::istringstream fields(line.substr(key.size() + 1));
    uint64_t kib = 0;
    // The kernel counts kiB: "MemFree: 2048 kB" gives 2097152 bytes.
    if (fields >> kib) return kib * 1024;
    return std::nullopt;
  }
  return std::nullopt;
}

// The "Unevictable" figure is the one reported as wired memory.
uint64_t TallyUtil::wiredMemory() { return memoryFigure("Unevictable"); }
uint64_t TallyUtil::activeMemory() { return memoryFigure("Active"); }
uint64_t TallyUtil::inactiveMemory() { return memoryFigure("Inactive"); }
uint64_t TallyUtil::freeMemory() { return memoryFigure("MemFree"); }

float TallyUtil::processorLoadOf(const std::vector<ThreadUsage>& threads) {
  float total = 0;
  for (const auto& t : threads) {
    // Each non-idle thread adds its share as a percent: a usage of 250 adds 25.
    if (!t.idle) total += static_cast<float>(t.usage) / 1000.0f * 100.0f;
  }
  return total;
}

float TallyUtil::processorLoad() {
  long ticks = sysconf(_SC_CLK_TCK);
  double uptime = 0;
  {
    std::ifstream in("/proc/uptime");
    // Without uptime or a positive tick rate no share can be computed, so the result is -1.
    if (!(in >> uptime) || ticks <= 0) return -1.0f;
  }
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return -1.0f;
  std::vector<ThreadUsage> threads;
  bool failed = false;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    try {
      auto u = threadUsage("/proc/self/task/" + name + "/stat", uptime, ticks);
      // A thread that ended while we walked the list is simply gone.
      if (u) threads.push_back(*u);
    } catch (const std::exception&) {
      // A parse failure, for example from stod, makes the whole result -1 rather than a partial
      // sum.
      failed = true;
    }
  }
  closedir(dir);
  return failed || threads.empty() ? -1.0f : processorLoadOf(threads);
}

}  // namespace analytics
