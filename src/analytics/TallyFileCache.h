#pragma once
// Archived objects of the client in its files folder, one file per name:
// "tallyCache_<name>_<API key>_<agent version>.archive", or with an empty
// version part for files not tied to the agent version. Files are written
// atomically; a file that does not read back is removed.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace analytics {

class TallyFileCache {
 public:
  TallyFileCache(std::string apiKey, std::string agentVersion)
      : apiKey_(std::move(apiKey)), agentVersion_(std::move(agentVersion)) {}

  // The process's cache, made by the first call; later calls return it and
  // ignore their arguments.
  static TallyFileCache& createInstanceWithApiKey(const std::string& apiKey, const std::string& agentVersion);
  static TallyFileCache* instance();
  static void cleanup();

  const std::string& apiKey() const { return apiKey_; }
  const std::string& agentVersion() const { return agentVersion_; }

  std::string createFilePath(const std::string& name, bool forCurentAgentVersion = true) const;
  // The file's path, or none when the object could not be written.
  std::optional<std::string> save(const plat::Value& object, const std::string& name,
                                  bool forCurentAgentVersion = true) const;
  // The stored object; none when there is no file or it does not read back
  // (it is then removed).
  std::optional<plat::Value> get(const std::string& name, bool forCurentAgentVersion = true) const;
  bool remove(const std::string& name, bool forCurentAgentVersion = true) const;

 private:
  std::string apiKey_;
  std::string agentVersion_;
};

}  // namespace analytics
