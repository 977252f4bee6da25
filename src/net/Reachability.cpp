/*
 * Answers reachability questions from the flags of platform reachability targets, and keeps one
 * ReachabilityQuery per host name or address in queries_, made on first use. Status methods fetch
 * or make a query and read its current flags. When notifications are on and the caller is on the
 * main thread, they first schedule the query on the main loop. A scheduled query's target calls
 * back on each change, and the callback posts kNetworkReachabilityChangedNotification through the
 * main loop. The shared instance lives in a process-wide slot guarded by its own mutex, separate
 * from each instance's mutex_.
 */
#include "net/Reachability.h"

#include <arpa/inet.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

namespace net {
namespace {

// The slot is allocated and never freed, so it is not destroyed at exit and late callers still
// find it valid.
std::shared_ptr<Reachability>& sharedSlot() {
  static auto& slot = *new std::shared_ptr<Reachability>();
  return slot;
}
std::mutex& sharedMutex() {
  static auto& m = *new std::mutex();
  return m;
}

// Only the main loop is known here. On any other thread this yields null, and scheduleOnRunLoop
// ignores null, so questions from other threads never schedule a query.
plat::RunLoop* currentRunLoop() {
  plat::RunLoop& main = plat::RunLoop::main();
  return main.isCurrentThread() ? &main : nullptr;
}

}  // namespace

ReachabilityQuery::ReachabilityQuery(std::shared_ptr<plat::ReachabilityTarget> target, std::string key)
    : target_(std::move(target)), hostNameOrAddress_(std::move(key)) {}

// Removes the change callback, so the target stops posting change notifications once its query is
// destroyed.
ReachabilityQuery::~ReachabilityQuery() { target_->setCallback(nullptr); }

bool ReachabilityQuery::isScheduledOnRunLoop(plat::RunLoop* loop) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::find(runLoops_.begin(), runLoops_.end(), loop) != runLoops_.end();
}

void ReachabilityQuery::scheduleOnRunLoop(plat::RunLoop* loop) {
  if (!loop) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // A loop already in the list is skipped, so repeated status questions install the callback only
  // once per loop.
  if (std::find(runLoops_.begin(), runLoops_.end(), loop) != runLoops_.end()) return;
  runLoops_.push_back(loop);
  // The change callback posts the notification on the main loop (the only
  // loop status questions schedule on), looked up when a change arrives so
  // a replaced loop is never touched.
  target_->setCallback([] {
    plat::RunLoop::main().post(
        [] { plat::NotificationCenter::defaultCenter().post(kNetworkReachabilityChangedNotification); });
  });
}

// Clears the callback and the loop list. The query stays in Reachability's map, and the next
// status question with notifications on schedules it again.
void ReachabilityQuery::unscheduleAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  target_->setCallback(nullptr);
  runLoops_.clear();
}

Reachability::Reachability(std::shared_ptr<plat::ReachabilitySource> source) : source_(std::move(source)) {}

Reachability& Reachability::sharedReachability() {
  std::lock_guard<std::mutex> lock(sharedMutex());
  auto& slot = sharedSlot();
  // The instance is made with the default source on first use. If setSharedReachability has put
  // null in the slot, the next call makes a fresh one.
  if (!slot) slot = std::make_shared<Reachability>();
  return *slot;
}

std::shared_ptr<Reachability> Reachability::setSharedReachability(std::shared_ptr<Reachability> r) {
  std::lock_guard<std::mutex> lock(sharedMutex());
  // The previous instance is returned so the caller can put it back later.
  auto old = sharedSlot();
  sharedSlot() = std::move(r);
  return old;
}

bool Reachability::networkStatusNotificationsEnabled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notificationsEnabled_;
}
void Reachability::setNetworkStatusNotificationsEnabled(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  notificationsEnabled_ = on;
}
void Reachability::setHostName(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  hostName_ = name;
}
std::string Reachability::hostName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return hostName_;
}
void Reachability::setAddress(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  address_ = address;
}
std::string Reachability::address() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return address_;
}

// Example: Reachable plus ConnectionRequired gives false, unless IsWWAN is also set, which gives
// true. Reachable alone gives true. Without Reachable every combination is false.
bool Reachability::isReachableWithoutRequiringConnection(uint32_t flags) {
  bool reachable = flags & plat::kReachabilityReachable;
  bool noConnectionRequired = !(flags & plat::kReachabilityConnectionRequired);
  return reachable && (noConnectionRequired || (flags & plat::kReachabilityIsWWAN));
}

// Makes a throwaway target on each call instead of using queries_, so nothing is cached or
// scheduled. Flags that cannot be read count as unreachable.
bool Reachability::isHostReachable(const std::string& name) {
  if (name.empty()) return false;
  auto target = source_->createWithName(name);
  if (!target) {
    plat::logf("Failed to create SCNetworkReachabilityRef for host: %@", name);
    return false;
  }
  auto flags = target->flags();
  return flags && isReachableWithoutRequiringConnection(*flags);
}

void Reachability::scheduleOnCurrentRunLoop(ReachabilityQuery& q) {
  if (networkStatusNotificationsEnabled()) q.scheduleOnRunLoop(currentRunLoop());
}

// Queries are cached by the exact name string. A failed target creation is not cached, so the next
// call tries again.
std::shared_ptr<ReachabilityQuery> Reachability::reachabilityQueryForHostName(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto it = queries_.find(name); it != queries_.end()) return it->second;
  auto target = source_->createWithName(name);
  if (!target) {
    plat::logf("Failed to create SCNetworkReachabilityRef for host: %@", name);
    return nullptr;
  }
  auto q = std::make_shared<ReachabilityQuery>(target, name);
  queries_[name] = q;
  return q;
}

// The struct is zeroed first, so the port and padding stay 0 and only the family and address are
// set. inet_aton returns 0 for text it cannot parse.
bool Reachability::addressFromString(const std::string& text, sockaddr_in& out) {
  if (text.empty()) return false;
  out = sockaddr_in{};
  out.sin_family = AF_INET;
  return inet_aton(text.c_str(), &out.sin_addr) != 0;
}

// Shares the map with host names, keyed by the text as given.
std::shared_ptr<ReachabilityQuery> Reachability::reachabilityQueryForAddress(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto it = queries_.find(address); it != queries_.end()) return it->second;
  sockaddr_in a;
  if (!addressFromString(address, a)) {
    plat::logf("Failed to convert an IP address string to a sockaddr_in: %@", address);
    return nullptr;
  }
  auto target = source_->createWithAddress(a);
  if (!target) {
    plat::logf("Failed to create SCNetworkReachabilityRef for address: %@", address);
    return nullptr;
  }
  auto q = std::make_shared<ReachabilityQuery>(target, address);
  queries_[address] = q;
  return q;
}

// mutex_ is released before reachabilityQueryForAddress takes it again, since std::mutex is not
// recursive. existed records whether this address had a query before this call.
std::optional<uint32_t> Reachability::flagsOfAddressQuery(const std::string& address, bool scheduleAtOnce) {
  bool existed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    existed = queries_.count(address) != 0;
  }
  auto q = reachabilityQueryForAddress(address);
  if (!q) return std::nullopt;
  // The default-route query is scheduled from its second use on.
  if (existed || scheduleAtOnce) scheduleOnCurrentRunLoop(*q);
  return q->reachabilityRef().flags();
}

bool Reachability::isNetworkAvailableFlags(uint32_t* outFlags) {
  // outFlags gets 0 when no flags could be read. The query's scheduling rule is in
  // flagsOfAddressQuery.
  auto flags = flagsOfAddressQuery("0.0.0.0", false);
  if (outFlags) *outFlags = flags.value_or(0);
  return flags && isReachableWithoutRequiringConnection(*flags);
}

bool Reachability::isAdHocWiFiNetworkAvailableFlags(uint32_t* outFlags) {
  auto flags = flagsOfAddressQuery("169.254.0.0", true);
  if (outFlags) *outFlags = flags.value_or(0);
  return flags && isReachableWithoutRequiringConnection(*flags);
}

NetworkStatus Reachability::internetConnectionStatus() {
  uint32_t flags = 0;
  // A direct route counts as no internet connection. Otherwise a transient connection means
  // carrier data, and anything else means Wi-Fi. Example: Reachable plus TransientConnection gives
  // ReachableViaCarrierDataNetwork.
  if (!isNetworkAvailableFlags(&flags) || (flags & plat::kReachabilityIsDirect)) return NetworkStatus::NotReachable;
  return (flags & plat::kReachabilityTransientConnection) ? NetworkStatus::ReachableViaCarrierDataNetwork
                                                          : NetworkStatus::ReachableViaWiFiNetwork;
}

NetworkStatus Reachability::localWiFiConnectionStatus() {
  uint32_t flags = 0;
  // The reverse of internetConnectionStatus: the link-local network counts only when its route is
  // direct.
  if (isAdHocWiFiNetworkAvailableFlags(&flags) && (flags & plat::kReachabilityIsDirect))
    return NetworkStatus::ReachableViaWiFiNetwork;
  return NetworkStatus::NotReachable;
}

NetworkStatus Reachability::remoteHostStatus() {
  // The two fields are read under separate locks. A host name wins over an address when both are
  // set.
  std::string host = hostName(), addr = address();
  std::shared_ptr<ReachabilityQuery> q;
  if (!host.empty()) {
    q = reachabilityQueryForHostName(host);
  } else if (!addr.empty()) {
    q = reachabilityQueryForAddress(addr);
  } else {
    plat::logf("No hostName or address specified. Cannot determine reachability.");
    return NetworkStatus::NotReachable;
  }
  if (!q) return NetworkStatus::NotReachable;
  scheduleOnCurrentRunLoop(*q);
  auto flags = q->reachabilityRef().flags();
  // Same carrier and Wi-Fi split as internetConnectionStatus, but without the IsDirect check.
  if (!flags || !isReachableWithoutRequiringConnection(*flags)) return NetworkStatus::NotReachable;
  return (*flags & plat::kReachabilityTransientConnection) ? NetworkStatus::ReachableViaCarrierDataNetwork
                                                           : NetworkStatus::ReachableViaWiFiNetwork;
}

void Reachability::stopListeningForReachabilityChanges() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Queries stay cached; only their callbacks and loop lists are cleared.
  for (auto& [key, q] : queries_) q->unscheduleAll();
}

}  // namespace net
