#pragma once
// Watches the default route (reachability of 0.0.0.0) and, while it is up,
// confirms it with a HEAD request to a web site, then tells its delegate
// whether the site is available and over which kind of connection. The
// site is the setting "SiteReachabilityURL" (empty: the route alone
// decides). Nothing in the application starts it.
//
// Runs on the run loop given to `create`: the route's change callback
// (any thread) is posted there, and the site request and the fallback timer
// run there. Make it with `create`; the delegate is held weakly.

#include <memory>
#include <optional>
#include <string>

#include "platform/net/ReachabilitySource.h"
#include "share/flickr/FHHTTPRequest.h"

namespace plat {
class RunLoop;
class Timer;
}  // namespace plat

namespace share::flickr {

inline constexpr const char* kFHSiteReachabilityConnectionTypeWWAN = "FHSiteReachabilityConnectionTypeWWAN";
inline constexpr const char* kFHSiteReachabilityConnectionTypeWiFi = "FHSiteReachabilityConnectionTypeWiFi";
inline constexpr const char* kFHSiteReachabilityNotReachable = "FHSiteReachabilityNotReachable";

class FHSiteReachability;

class FHSiteReachabilityDelegate {
 public:
  virtual ~FHSiteReachabilityDelegate() = default;
  virtual void isAvailableOverConnectionType(FHSiteReachability&, const std::string& site,
                                             const std::string& connectionType) {
    (void)site, (void)connectionType;
  }
  virtual void siteIsNotAvailable(FHSiteReachability&, const std::string& site) { (void)site; }
};

class FHSiteReachability final : public FHHTTPRequestDelegate, public std::enable_shared_from_this<FHSiteReachability> {
 public:
  // The system's reachability and the main loop unless given.
  static std::shared_ptr<FHSiteReachability> create(std::shared_ptr<plat::ReachabilitySource> source = nullptr,
                                                    plat::RunLoop* loop = nullptr);
  ~FHSiteReachability() override;

  void setDelegate(std::weak_ptr<FHSiteReachabilityDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::string& siteURL() const { return siteURL_; }
  void setSiteURL(const std::string& url) { siteURL_ = url; }
  double timeoutInterval() const { return siteRequest_.timeoutInterval(); }
  void setTimeoutInterval(double seconds) { siteRequest_.setTimeoutInterval(seconds); }
  FHHTTPRequest& siteRequest() { return siteRequest_; }
  bool isChecking() const { return reachability_ != nullptr; }
  // One of the three status strings, or null before anything was decided.
  const char* lastCheckStatus() const { return lastCheckStatus_; }

  void startChecking();
  void stopChecking();
  // A one-off look: true when the default route's flags say reachable.
  bool networkConnectivityExists();

  void httpRequestDidComplete(FHHTTPRequest&) override;
  void didFailWithError(FHHTTPRequest&, const std::string& error) override;

 private:
  FHSiteReachability(std::shared_ptr<plat::ReachabilitySource> source, plat::RunLoop& loop);
  std::shared_ptr<plat::ReachabilityTarget> defaultRoute();
  void handleFlags(uint32_t flags);
  void reportNotAvailable();
  void reportAvailable(const char* type);
  void stopTimer();

  std::shared_ptr<plat::ReachabilitySource> source_;
  plat::RunLoop& loop_;
  FHHTTPRequest siteRequest_;
  std::weak_ptr<FHSiteReachabilityDelegate> delegate_;
  std::string siteURL_;
  std::shared_ptr<plat::ReachabilityTarget> reachability_;
  std::shared_ptr<plat::Timer> timeoutTimer_;
  const char* lastCheckStatus_ = nullptr;
  // Tells a posted route change apart from one of an earlier check.
  uint64_t checkNumber_ = 0;
};

}  // namespace share::flickr
