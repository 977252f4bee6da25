#pragma once
// The analytics client's toolbox, class-level only: the log level and the
// exception guard, the client's files folder, the device facts that reports
// and session parameters carry, identifiers, the report checksum, and a few
// text helpers.
//
// Called from the agent queue; the log level, the guard and the counters
// from any thread. The device facts are read from Linux (uname, /proc,
// statvfs, the interface list, /sys/class/power_supply); a fact the
// machine has no answer for gives the documented fallback.

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analytics/TallyProtocolData.h"
#include "platform/core/Error.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace analytics {

class TallyUtil {
 public:
  // --- Logging and the guard ---------------------------------------------
  // 0 prints nothing; 1 refusals of caller input; 2 the trace of normal
  // operation; 3 verbose detail.
  static void setLogLevel(int level);
  static int logLevel();
  static void setShowErrorInLogEnabled(bool enabled);
  // Whether a line of `level` prints: levels 1 and 2 print at that level and
  // above, level 3 only at exactly 3.
  static bool shouldLog(int level);
  template <typename... Args>
  static void log(int level, const char* fmt, const Args&... args) {
    if (shouldLog(level)) plat::Log::write(plat::format(fmt, args...));
  }

  // The exception guard: prints what was caught (when the show-errors switch
  // is on, at level 2 and above) and never rethrows.
  static void handleException(const plat::Exception& e);
  static void handleException(const plat::Error& e);
  static void handleException(const std::exception& e);
  // Whatever is in flight; for use inside `catch (...)`.
  static void handleException(std::exception_ptr e);
  // Runs `fn` inside the guard: whatever it throws is handed to
  // `handleException` and the call returns normally.
  template <typename Fn>
  static void guard(Fn&& fn) {
    try {
      fn();
    } catch (...) {
      handleException(std::current_exception());
    }
  }
  // A checkpoint at the top of agent operations; checks nothing.
  static void assertThreadIsNotMain() {}

  // --- Files ----------------------------------------------------------
  // "TallyFiles" under the data root's Application Support folder, made
  // when missing and marked excluded from backup on every call.
  static std::string filePathDirectory();
  // The folder of clients up to agent version 109: "Library/TallyFiles"
  // under the data root; made when missing.
  static std::string oldFilePathDirectoryUptilAgentVersion109();
  // Sets the extended attribute "user.com.apple.MobileBackup" to the byte 1.
  // False where the file system keeps no user attributes.
  static bool addSkipBackupAttributeToItemAtURL(const std::string& path);

  // The object archived in the file; none for an empty path or a missing
  // file. A file that does not decode is deleted and its error goes to the
  // guard, so the next start begins clean. Leftovers of an interrupted write
  // of the file are removed first: a record is read whole or not at all.
  static std::optional<plat::Value> safeUnarchiveObjectWithFile(const std::string& path);

  // --- Device facts -----------------------------------------------------
  // The kernel release ("6.1.0-18-amd64"), the operating system's version here.
  static std::string systemVersion();
  // major·10000 + minor·100 + patch of `systemVersion()`, cached once non-zero.
  static int getSystemVersionAsAnInteger();
  // The same computation on any version text ("7.1" gives 70100).
  static int systemVersionInteger(const std::string& version);
  // The machine's hardware name (uname's machine, "x86_64").
  static std::string devicePlatform();
  // This is no tablet.
  static bool isIPad() { return false; }
  // Battery charge times 100; -100 when the machine has no battery.
  static float getBatteryLevel();
  // 0 unknown (no battery), 1 unplugged, 2 charging, 3 full.
  static int getBatteryState();
  // Bytes free / in total on the file system of the documents folder;
  // 0 when it cannot be read. 64-bit: disks are larger than 4 GiB.
  static uint64_t getFreeDiskspace();
  static uint64_t getDiskSize();
  // Boot time in whole seconds since 1970; 0 when it cannot be read.
  static int64_t lastBootTime();
  // Host memory in bytes, 64-bit; 0 when /proc/meminfo cannot be read.
  static uint64_t wiredMemory();
  static uint64_t activeMemory();
  static uint64_t inactiveMemory();
  static uint64_t freeMemory();
  // The figure on the `key` line ("MemFree") of /proc/meminfo text, in bytes
  // (the kernel counts kiB); none when the line is missing or unreadable.
  static std::optional<uint64_t> meminfoFigure(const std::string& meminfo, const std::string& key);
  // The process's processor load in percent over its threads (above 100
  // with several busy threads); -1 when it cannot be read.
  struct ThreadUsage {
    int usage = 0;  // of 1000
    bool idle = false;
  };
  static float processorLoad();
  static float processorLoadOf(const std::vector<ThreadUsage>& threads);

  // --- Identifiers ----------------------------------------------------
  // No advertising identifier on this platform: none.
  static std::optional<std::string> getTallyId();
  // No vendor identifier on this platform: none.
  static std::optional<std::string> getIdentifierForVendor();
  // The link-layer address of the machine's first Ethernet interface (by
  // name, loopback aside) as "AA:BB:CC:DD:EE:FF"; none when the MAC switch
  // of the settings is off or there is no such interface.
  static std::optional<std::string> MACString();
  static std::string macText(const Bytes& address);
  // SHA-1 of the MAC text, or none.
  static std::optional<Bytes> getMACUID();
  // The 20-byte SHA-1 digest.
  static Bytes hashData(const Bytes& bytes);
  // Removes the obsolete "TallyDataKey" entry from the client's secrets.
  static void cleanupStoredIdentifierForVendor();
  // A new upper-case UUID string with hyphens.
  static std::string generateCFUUID();

  // --- Checksum -------------------------------------------------------
  static void generateChecksumTable();
  // CRC-32 (ISO-HDLC, zlib's).
  static uint32_t dataChecksum(const uint8_t* bytes, size_t size);
  static uint32_t dataChecksum(const Bytes& bytes) { return dataChecksum(bytes.data(), bytes.size()); }
  // The stable hash of a text that the client's file names and data keys
  // carry in place of the API key (its CRC-32).
  static uint32_t stringHash(const std::string& text) {
    return dataChecksum(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }

  // --- Helpers --------------------------------------------------------
  // 1 "portrait", 2 "portraitUpsideDown", 3 "landscapeRight", 4 "landscapeLeft".
  static std::optional<std::string> getOrientationStrFromInterfaceOrientation(int orientation);
  // Percent-escapes UTF-8 text, "!*'();:@&=+$,/?%#[]" as well; the reverse
  // gives none for a malformed escape or text that is not UTF-8.
  static std::string encodeToPercentEscapeString(const std::string& s);
  static std::optional<std::string> decodeFromPercentEscapeString(const std::string& s);
  // Splits "header?k=v&k2=v2"; no "?" gives the whole text as header and no map.
  static void createParamKeysDictFromUrlParams(const std::string& text, std::string& header,
                                               std::optional<std::map<std::string, std::string>>& pairs);
  struct Range {
    size_t location = 0;
    size_t length = 0;
    bool operator==(const Range&) const = default;
  };
  // The needle's first occurrence; (0, 0) when either is empty or it is absent.
  static Range tallyRangeOfData(const Bytes& needle, const Bytes& haystack);
  static std::string hashDataToHexString(const uint8_t* bytes, size_t length);
  // "ID" followed by a new UUID string.
  static std::string generateCFUUIDBasedUID();
  static std::string preferredLanguage();
  // Debug counters; kept only at level 2 and above.
  static void incrementCounter(const std::string& name);
  static void decrementCounter(const std::string& name);
  static void incrementCounter(const std::string& name, const char* locationName);
  static void decrementCounter(const std::string& name, const char* locationName);
  static void printCounters();
  static std::map<std::string, int> counters();
  static void resetCounters();
};

}  // namespace analytics
