// Logging, the exception guard, the files folder and the checksum of the
// analytics client.
#include "analytics/TallyUtil.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>

#include "analytics/TallyLimits.h"
#include "analytics/TallyArchive.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"

namespace analytics {

namespace {

// Atomics, because the log level and the show-errors switch are read and set from any thread.
std::atomic<int> gLogLevel{TallyLimits::kDefaultLogLevel};
std::atomic<bool> gShowErrors{false};

// The table is filled lazily, at most once, under its once_flag.
struct ChecksumTable {
  std::array<uint32_t, 256> entries{};
  std::once_flag filled;
};
ChecksumTable gChecksum;

void fillChecksumTable() {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Each entry is byte n run through eight shifts of the reflected CRC-32 polynomial.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    gChecksum.entries[n] = c;
  }
}

}  // namespace

void TallyUtil::setLogLevel(int level) { gLogLevel = level; }
int TallyUtil::logLevel() { return gLogLevel; }
void TallyUtil::setShowErrorInLogEnabled(bool enabled) { gShowErrors = enabled; }

bool TallyUtil::shouldLog(int level) {
  int current = gLogLevel;
  // Level 3 prints only when the current level is exactly 3. Otherwise a line prints at its level
  // or above: with the current level at 2, levels 1 and 2 print and 3 does not, and at 0 nothing
  // prints.
  return level >= 3 ? current == 3 : current >= level;
}

void TallyUtil::handleException(const plat::Exception& e) {
  // Silent unless the switch is on and the current level lets level-2 lines print.
  if (!gShowErrors || !shouldLog(2)) return;
  plat::Log::write("Tally: Caught Exception in Tally Analytics Code");
  plat::Log::write("Tally: -----------------------------------------");
  plat::logf("Tally: Name:%@ Reason:%@", e.name(), e.reason());
  plat::logf("Tally: %@", plat::Value(e.userInfo()));
}

void TallyUtil::handleException(const plat::Error& e) {
  if (!gShowErrors || !shouldLog(2)) return;
  plat::Log::write("Tally: Caught Error in Tally Analytics Code");
  plat::Log::write("Tally: -----------------------------------------");
  plat::logf("Tally: Code:%ld Domain:%@", e.code(), e.domain());
  plat::logf("Tally: %@", plat::Value(e.userInfo()));
}

void TallyUtil::handleException(const std::exception& e) {
  if (!gShowErrors || !shouldLog(2)) return;
  plat::Log::write("Tally: Caught Error in Tally Analytics Code");
  plat::logf("Tally: %@", e.what());
}

void TallyUtil::handleException(std::exception_ptr e) {
  // A null pointer means nothing is in flight, so there is nothing to report.
  if (!e) return;
  // Rethrowing recovers the concrete type so each kind reaches its own overload. Anything else
  // gets the generic lines below.
  try {
    std::rethrow_exception(e);
  } catch (const plat::Exception& ex) {
    handleException(ex);
  } catch (const std::exception& ex) {
    handleException(ex);
  } catch (...) {
    if (!gShowErrors || !shouldLog(2)) return;
    plat::Log::write("Tally: Caught Error in Tally Analytics Code");
    plat::Log::write("Tally: (unknown exception)");
  }
}

std::string TallyUtil::filePathDirectory() {
  std::string path = plat::format("%@/TallyFiles", plat::Paths::shared().applicationSupport());
  if (!plat::makeDirectories(path)) log(2, "Tally: cannot create the folder [%@]", path);
  // The backup exclusion is applied on every call and its result is ignored.
  addSkipBackupAttributeToItemAtURL(path);
  log(3, "Tally: TallySession directory path [%@]", path);
  return path;
}

std::string TallyUtil::oldFilePathDirectoryUptilAgentVersion109() {
  std::string path = plat::Paths::shared().root() + "/Library/TallyFiles";
  if (!plat::makeDirectories(path)) log(2, "Tally: cannot create the folder [%@]", path);
  return path;
}

bool TallyUtil::addSkipBackupAttributeToItemAtURL(const std::string& path) {
  const uint8_t one = 1;
  // Flags 0 create the attribute or replace an existing one.
  return setxattr(path.c_str(), "user.com.apple.MobileBackup", &one, 1, 0) == 0;
}

std::optional<plat::Value> TallyUtil::safeUnarchiveObjectWithFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // Leftovers of an interrupted write are cleared before the existence check, so only a whole file
  // is read.
  plat::removeStaleTemporaries(path);
  if (!plat::fileExists(path)) return std::nullopt;
  auto bytes = plat::readFile(path);
  if (!bytes) {
    handleException(bytes.error());
    return std::nullopt;
  }
  auto object = TallyArchive::unarchivedObject(*bytes);
  if (!object) {
    ::unlink(path.c_str());
    handleException(object.error());
    return std::nullopt;
  }
  return std::move(*object);
}

void TallyUtil::generateChecksumTable() {
  bool filledNow = false;
  // call_once keeps threads from filling the table twice. filledNow tells whether this call did
  // the fill.
  std::call_once(gChecksum.filled, [&] {
    fillChecksumTable();
    filledNow = true;
  });
  log(3, filledNow ? "TallySession: generating CRC table" : "TallySession: CRC table already generated");
}

uint32_t TallyUtil::dataChecksum(const uint8_t* bytes, size_t size) {
  // The table is filled here too, so a checksum is correct even if generateChecksumTable was never
  // called.
  std::call_once(gChecksum.filled, fillChecksumTable);
  uint32_t reg = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) reg = gChecksum.entries[(reg ^ bytes[i]) & 0xFF] ^ (reg >> 8);
  // Starting at all ones and inverting at the end is the standard CRC-32 convention. Empty input
  // gives ~0xFFFFFFFF, which is 0.
  return ~reg;
}

}  // namespace analytics
