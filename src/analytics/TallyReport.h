#pragma once
// The upload report: a header describing the installation and the device,
// the session entries, and a CRC-32 of every byte before it. Big-endian,
// write-only on this side. Built on the agent queue.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analytics/TallyProtocolData.h"
#include "platform/core/Value.h"

namespace analytics {

struct TallyReportHeader {
  static constexpr uint16_t kProtocolVersion = 27;
  static constexpr uint16_t kAgentVersion = 123;

  bool tablet = false;
  plat::Date reportTime;
  std::optional<std::string> apiKey;
  std::optional<std::string> appVersion;
  std::optional<std::string> advertisingIdentifier;  // type 7
  std::optional<std::string> vendorIdentifier;       // type 6
  std::optional<Bytes> macDigest;                    // type 4: SHA-1 of the MAC text
  bool previousReportDelivered = false;
  std::optional<plat::Date> firstRunTime;
  std::optional<plat::Date> sessionStart;
  std::vector<std::pair<std::string, std::string>> deviceProperties;
  std::optional<std::string> pushToken;
  // Key to a list of values (a single value counts as a list of one).
  plat::Dictionary launchOptions;

  // The five device properties of this machine: model, system version,
  // architecture, and the main screen's size in points (0 without one).
  static std::vector<std::pair<std::string, std::string>> currentDeviceProperties(double screenWidth,
                                                                                  double screenHeight);
};

class TallyReport {
 public:
  // The whole report over already-encoded session entries, in their order.
  static Bytes build(const TallyReportHeader& header, const std::vector<Bytes>& sessionEntries);
};

}  // namespace analytics
