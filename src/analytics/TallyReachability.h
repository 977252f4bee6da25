#pragma once
// A reachability monitor of the analytics client for one host, one IPv4
// address, the default route ("InternetConnection") or the link-local
// network ("LocalWiFiConnection"), over a `plat::ReachabilitySource`. Once
// its notifier is started, every change of flags posts
// "TallyReachabilityChangedNotification" with the monitor as object, on the
// run loop the notifier was started on.
//
// Flags are read on any thread; the notifier is started and stopped on the
// loop's thread.

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace plat {
class ReachabilitySource;
class ReachabilityTarget;
class RunLoop;
}  // namespace plat

namespace analytics {

class TallyReachability : public std::enable_shared_from_this<TallyReachability> {
 public:
  static constexpr const char* kChangedNotification = "TallyReachabilityChangedNotification";
  static constexpr const char* kInternetConnectionKey = "InternetConnection";
  static constexpr const char* kLocalWiFiConnectionKey = "LocalWiFiConnection";
  // Reachability status values.
  enum Status : int { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

  // Where every monitor takes its flags from: the machine's own source until
  // a test or a scripted run puts another in place. Returns the previous one.
  static std::shared_ptr<plat::ReachabilitySource> setSource(std::shared_ptr<plat::ReachabilitySource> source);
  static std::shared_ptr<plat::ReachabilitySource> source();

  // Null when the source refuses the host.
  static std::shared_ptr<TallyReachability> tallyReachabilityWithHostName(const std::string& host);
  static std::shared_ptr<TallyReachability> tallyReachabilityWithAddress(const sockaddr_in& address);
  // "%d.%d.%d.%d" of the four bytes of an address in network byte order.
  static std::string tallyMakeAddressKey(uint32_t address);
  static std::shared_ptr<TallyReachability> tallyReachabilityForInternetConnection();
  static std::shared_ptr<TallyReachability> tallyReachabilityForLocalWiFi();

  TallyReachability(std::shared_ptr<plat::ReachabilityTarget> target, std::string key);
  ~TallyReachability();
  TallyReachability(const TallyReachability&) = delete;
  TallyReachability& operator=(const TallyReachability&) = delete;

  std::string key() const;
  void setKey(std::string key);

  // Changes are posted on `loop` (the main loop when null). True when the
  // callback is registered.
  bool tallyStartNotifier(plat::RunLoop* loop = nullptr);
  void tallyStopNotifier();
  bool isTallyReachabilityEqual(const TallyReachability& other) const { return key() == other.key(); }

  int tallyNetworkStatusForFlags(uint32_t flags) const;
  // NotReachable when the flags cannot be read.
  int tallyCurrentReachabilityStatus() const;
  bool isTallyReachable() const { return tallyCurrentReachabilityStatus() != NotReachable; }
  bool isTallyReachableViaWiFi() const { return tallyCurrentReachabilityStatus() == ReachableViaWiFi; }
  bool isTallyReachableViaWWAN() const { return tallyCurrentReachabilityStatus() == ReachableViaWWAN; }
  bool isTallyConnectionRequired() const;
  bool isTallyConnectionOnDemand() const;
  bool isTallyUserInterventionRequired() const;
  // 0 when the flags cannot be read.
  uint32_t tallyReachabilityFlags() const;

 private:
  std::shared_ptr<plat::ReachabilityTarget> target_;
  mutable std::mutex mutex_;
  std::string key_;
};

}  // namespace analytics
