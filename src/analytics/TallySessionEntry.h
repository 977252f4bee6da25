#pragma once
// The fields of one session as the upload report carries them, and their
// encoding as a session entry. The session record fills one in when it
// reports itself; saved sessions are kept already encoded.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/TallyProtocolData.h"
#include "platform/core/Value.h"

namespace analytics {

class TallyEvent;
class TallyError;

// Network status codes of a session entry.
enum class TallyNetworkStatus : uint8_t { NotReachable = 0, ReachableViaWiFi = 2, ReachableViaWWAN = 3 };

struct TallySessionEntry {
  int serializationVersion = 2;
  std::optional<std::string> appVersion;
  std::optional<plat::Date> startTime;
  std::optional<plat::Date> endTime;  // none while the session runs: length -1
  int64_t totalPauseIntervalMillis = 0;
  std::map<std::string, std::string> sessionParams;
  std::optional<std::string> locale;
  std::optional<std::string> timeZone;
  TallyNetworkStatus networkStatus = TallyNetworkStatus::NotReachable;
  std::optional<std::string> userID;
  double latitude = 0;
  double longitude = 0;
  float accuracy = 0;
  uint32_t pageViewCount = 0;
  int gender = -1;                        // 1 male, 0 female, -1 unknown
  std::optional<plat::Date> birthDate;    // 1 January of the birth year, when the age is set
  std::map<std::string, uint32_t> eventCounts;
  std::vector<std::shared_ptr<TallyEvent>> eventLog;
  bool eventLogComplete = true;
  uint32_t totalErrorCount = 0;
  std::vector<std::shared_ptr<TallyError>> errors;
  // The crash log of the previous run, closing the error list as a crash entry.
  std::optional<plat::Data> crashReportData;

  // The encoded entry; `builtAt` dates the crash entry. None when an item of
  // the event log or the error list is missing (the session is left out of
  // the report).
  std::optional<Bytes> data(const plat::Date& builtAt) const;
};

}  // namespace analytics
