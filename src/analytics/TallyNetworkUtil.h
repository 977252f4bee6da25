#pragma once
// The analytics client's process-wide network state: the collector's report
// address, whether the network is reachable and over which link, and the
// error of the last network operation.
//
// The report address is the setting "AnalyticsReportURL" (https; empty, the
// default, means reports are stored and nothing is sent) until the client
// sets another. There are no advertising or app-cloud endpoints on this
// platform: those addresses stay empty unless set.
//
// Status and reachability change under the class lock and are read without
// it; reachability changes arrive on the run loop `initNetworkReachability`
// was given, where "TallyNetworkStatusChangedNotification" is posted.

#include <optional>
#include <string>

#include "platform/core/Error.h"

namespace plat {
struct Notification;
class RunLoop;
}  // namespace plat

namespace analytics {

class TallyNetworkUtil {
 public:
  static constexpr const char* kStatusChangedNotification = "TallyNetworkStatusChangedNotification";
  static constexpr const char* kReportUrlSetting = "AnalyticsReportURL";
  static constexpr const char* kLikelyNotReachableDomain = "kCFErrorDomainCFNetwork";
  // Network status codes carried in each session.
  enum Code : int { NotReachable = 0, ReachableViaWiFi = 2, ReachableViaWWAN = 3 };

  static std::optional<plat::Error> lastNetworkOperationError();
  static void setLastNetworkOperationError(std::optional<plat::Error> error);
  static void setNetworkLikelyNotReachable();
  static bool isNetworkLikelyNotReachable();

  // Starts watching the collector's host (the default route while no report
  // address is set), once; changes are posted on `loop` (the main loop when null).
  static void initNetworkReachability(plat::RunLoop* loop = nullptr);
  static void updateNetworkStatus(const plat::Notification& notification);
  static bool isNetworkReachable();
  static int networkStatus();

  static std::string serverURL();
  static void setServerURL(const std::string& url);
  static std::string adServerUrl();
  static void setAdServerUrl(const std::string& url);
  static std::string adLogServerUrl();
  static void setAdLogServerUrl(const std::string& url);
  // The report address has one form here, https: both settings leave the
  // configured address, and the advertising addresses stay as they are.
  static void setSecureTransportEnabled(bool enabled);
  static void setAppCloudServerToStaging(bool staging);
  static std::string appCloudServerUrl();

  // Forgets the state (addresses read afresh from the settings, reachable,
  // monitor stopped). For the client's shutdown and for tests.
  static void cleanup();

 private:
  static void applyStatus(int reachabilityStatus);
};

}  // namespace analytics
