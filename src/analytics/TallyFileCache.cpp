/*
 * Keeps one process-wide cache behind a mutex and maps each name to a file built from the files
 * folder, the name, the API key and, optionally, the agent version. save archives the value and
 * writes it atomically, get reads a file only if it exists, and remove unlinks it; each logs its
 * outcome.
 */
#include "analytics/TallyFileCache.h"

#include <unistd.h>

#include <mutex>

#include "analytics/TallyUtil.h"
#include "analytics/TallyArchive.h"
#include "platform/store/AtomicFile.h"

namespace analytics {

namespace {
std::mutex gFileCacheMutex;
std::unique_ptr<TallyFileCache> gSharedFileCache;
}  // namespace

TallyFileCache& TallyFileCache::createInstanceWithApiKey(const std::string& apiKey, const std::string& agentVersion) {
  std::lock_guard<std::mutex> lock(gFileCacheMutex);
  // Only the first call's key and version are used; after cleanup, the next call builds a new
  // cache with its own arguments.
  if (!gSharedFileCache) gSharedFileCache = std::make_unique<TallyFileCache>(apiKey, agentVersion);
  return *gSharedFileCache;
}

TallyFileCache* TallyFileCache::instance() {
  std::lock_guard<std::mutex> lock(gFileCacheMutex);
  return gSharedFileCache.get();
}

void TallyFileCache::cleanup() {
  std::lock_guard<std::mutex> lock(gFileCacheMutex);
  // References returned earlier by createInstanceWithApiKey must not be used after this.
  gSharedFileCache.reset();
}

std::string TallyFileCache::createFilePath(const std::string& name, bool forCurentAgentVersion) const {
  // Example: name "session" with agent version "A" gives
  // <folder>/tallyCache_session_<key>_A.archive; without the version flag it ends "_.archive", so
  // the two files never collide.
  return plat::format("%@/tallyCache_%@_%@_%@.archive", TallyUtil::filePathDirectory(), name, apiKey_,
                      forCurentAgentVersion ? agentVersion_ : std::string());
}

std::optional<std::string> TallyFileCache::save(const plat::Value& object, const std::string& name,
                                                bool forCurentAgentVersion) const {
  std::string path = createFilePath(name, forCurentAgentVersion);
  auto bytes = TallyArchive::archivedData(object);
  // A failure to archive and a failure to write are both reported as none.
  if (!bytes || !plat::writeFileAtomically(path, *bytes).ok()) {
    TallyUtil::log(2, "TallyFileCache: object[%@] cannot be saved to disk", name);
    return std::nullopt;
  }
  TallyUtil::log(3, "TallyFileCache: object[%@] saved to disk at path[%@]", name, path);
  return path;
}

std::optional<plat::Value> TallyFileCache::get(const std::string& name, bool forCurentAgentVersion) const {
  std::string path = createFilePath(name, forCurentAgentVersion);
  std::optional<plat::Value> object;
  if (plat::fileExists(path)) object = TallyUtil::safeUnarchiveObjectWithFile(path);
  TallyUtil::log(3, "TallyFileCache: object[%@] retrieved from disk at path[%@]", name, path);
  return object;
}

bool TallyFileCache::remove(const std::string& name, bool forCurentAgentVersion) const {
  std::string path = createFilePath(name, forCurentAgentVersion);
  // Only unlink's return decides the result, so a file that was never there reports false.
  bool removed = ::unlink(path.c_str()) == 0;
  TallyUtil::log(3, "TallyFileCache: object at path[%@] removed from disk successful[%d]", path, removed);
  return removed;
}

}  // namespace analytics
