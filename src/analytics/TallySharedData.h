#pragma once
// The app-cloud user id of the client, kept in the user defaults.

#include <optional>
#include <string>

namespace analytics {

class TallySharedData {
 public:
  static constexpr const char* kAppCloudUserIdKey = "com.tally.agent.appCloudUserID";

  static TallySharedData& instance();

  // A non-empty id is stored; none or empty removes it.
  void storeAppCloudUserID(const std::optional<std::string>& id);
  std::optional<std::string> storedAppCloudUserID() const;
};

}  // namespace analytics
