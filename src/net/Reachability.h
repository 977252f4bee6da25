#pragma once
// Whether the network, a host or the local link-local network is reachable
// and over what (carrier data or Wi-Fi), from a ReachabilitySource. One
// query per host name or address is kept. With notifications on, a query is
// scheduled on the main run loop when a status question comes from it, and
// every reported change posts kNetworkReachabilityChangedNotification there.
// Status questions may come from any thread.

#include <netinet/in.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/ReachabilitySource.h"

namespace plat {
class RunLoop;
}

namespace net {

inline constexpr const char* kNetworkReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

enum class NetworkStatus : int { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaWiFiNetwork = 2 };

class ReachabilityQuery {
 public:
  ReachabilityQuery(std::shared_ptr<plat::ReachabilityTarget> target, std::string hostNameOrAddress);
  ~ReachabilityQuery();
  plat::ReachabilityTarget& reachabilityRef() const { return *target_; }
  const std::string& hostNameOrAddress() const { return hostNameOrAddress_; }
  bool isScheduledOnRunLoop(plat::RunLoop* loop) const;
  // Installs the change callback and records `loop` (nothing for null or
  // when already scheduled there). The caller checks the notifications flag.
  void scheduleOnRunLoop(plat::RunLoop* loop);
  void startListeningForReachabilityChanges(plat::RunLoop* loop) { scheduleOnRunLoop(loop); }
  void unscheduleAll();

 private:
  std::shared_ptr<plat::ReachabilityTarget> target_;
  std::string hostNameOrAddress_;
  mutable std::mutex mutex_;
  std::vector<plat::RunLoop*> runLoops_;
};

class Reachability {
 public:
  explicit Reachability(std::shared_ptr<plat::ReachabilitySource> source = plat::ReachabilitySource::system());
  static Reachability& sharedReachability();
  static std::shared_ptr<Reachability> setSharedReachability(std::shared_ptr<Reachability> r);

  bool networkStatusNotificationsEnabled() const;
  void setNetworkStatusNotificationsEnabled(bool on);
  void setHostName(const std::string& name);
  std::string hostName() const;
  void setAddress(const std::string& address);
  std::string address() const;

  static bool isReachableWithoutRequiringConnection(uint32_t flags);
  bool isHostReachable(const std::string& name);
  bool isNetworkAvailableFlags(uint32_t* outFlags = nullptr);
  bool isAdHocWiFiNetworkAvailableFlags(uint32_t* outFlags = nullptr);
  NetworkStatus internetConnectionStatus();
  NetworkStatus localWiFiConnectionStatus();
  NetworkStatus remoteHostStatus();

  std::shared_ptr<ReachabilityQuery> reachabilityQueryForHostName(const std::string& name);
  std::shared_ptr<ReachabilityQuery> reachabilityQueryForAddress(const std::string& address);
  static bool addressFromString(const std::string& text, sockaddr_in& out);
  void stopListeningForReachabilityChanges();

 private:
  // Schedules the query on the calling thread's run loop (the main loop,
  // when called on it) while notifications are on.
  void scheduleOnCurrentRunLoop(ReachabilityQuery& q);
  std::optional<uint32_t> flagsOfAddressQuery(const std::string& address, bool scheduleAtOnce);

  std::shared_ptr<plat::ReachabilitySource> source_;
  mutable std::mutex mutex_;
  bool notificationsEnabled_ = false;
  std::string hostName_, address_;
  std::map<std::string, std::shared_ptr<ReachabilityQuery>> queries_;
};

}  // namespace net
