// Reachability monitors of the analytics client. The platform target calls
// back on any thread; the monitor moves the news to its run loop, holding
// itself weakly so a monitor released meanwhile posts nothing.
#include "analytics/TallyReachability.h"

#include <arpa/inet.h>

#include "analytics/TallyUtil.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/net/ReachabilitySource.h"

namespace analytics {

namespace {

// Guards only the gReachabilitySource pointer. A source, once returned, is used outside the lock.
std::mutex gReachabilitySourceMutex;
std::shared_ptr<plat::ReachabilitySource> gReachabilitySource;

// Takes an IPv4 address in host order; htonl stores it in network order in the socket address.
// Example: 0xA9FE0000 lands in memory as the bytes A9 FE 00 00.
std::shared_ptr<TallyReachability> monitorForAddress(uint32_t hostOrderAddress, std::string key) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(hostOrderAddress);
  // A source that refuses the address gives a null monitor, as the host and address factories do.
  auto target = TallyReachability::source()->createWithAddress(address);
  if (!target) return nullptr;
  return std::make_shared<TallyReachability>(std::move(target), std::move(key));
}

}  // namespace

std::shared_ptr<plat::ReachabilitySource> TallyReachability::setSource(std::shared_ptr<plat::ReachabilitySource> source) {
  std::lock_guard<std::mutex> lock(gReachabilitySourceMutex);
  // After the swap, `source` holds the previous source, which is returned so a test can put it
  // back later.
  std::swap(gReachabilitySource, source);
  return source;
}

std::shared_ptr<plat::ReachabilitySource> TallyReachability::source() {
  std::lock_guard<std::mutex> lock(gReachabilitySourceMutex);
  // Falls back lazily to the system source, so after setSource(nullptr) the next call installs the
  // system source again.
  if (!gReachabilitySource) gReachabilitySource = plat::ReachabilitySource::system();
  return gReachabilitySource;
}

std::shared_ptr<TallyReachability> TallyReachability::tallyReachabilityWithHostName(const std::string& host) {
  auto target = source()->createWithName(host);
  if (!target) return nullptr;
  return std::make_shared<TallyReachability>(std::move(target), host);
}

std::shared_ptr<TallyReachability> TallyReachability::tallyReachabilityWithAddress(const sockaddr_in& address) {
  auto target = source()->createWithAddress(address);
  if (!target) return nullptr;
  return std::make_shared<TallyReachability>(std::move(target), tallyMakeAddressKey(address.sin_addr.s_addr));
}

std::string TallyReachability::tallyMakeAddressKey(uint32_t address) {
  // Reads the four bytes in memory order. An address in network byte order therefore prints its
  // first octet first, whatever the host's endianness.
  const auto* b = reinterpret_cast<const uint8_t*>(&address);
  return plat::format("%d.%d.%d.%d", int(b[0]), int(b[1]), int(b[2]), int(b[3]));
}

std::shared_ptr<TallyReachability> TallyReachability::tallyReachabilityForInternetConnection() {
  // Address 0 with the InternetConnection key is the default-route monitor.
  return monitorForAddress(0, kInternetConnectionKey);
}

std::shared_ptr<TallyReachability> TallyReachability::tallyReachabilityForLocalWiFi() {
  return monitorForAddress(0xA9FE0000u, kLocalWiFiConnectionKey);  // 169.254.0.0
}

TallyReachability::TallyReachability(std::shared_ptr<plat::ReachabilityTarget> target, std::string key)
    : target_(std::move(target)), key_(std::move(key)) {}

TallyReachability::~TallyReachability() { tallyStopNotifier(); }

std::string TallyReachability::key() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return key_;
}

void TallyReachability::setKey(std::string key) {
  std::lock_guard<std::mutex> lock(mutex_);
  key_ = std::move(key);
}

bool TallyReachability::tallyStartNotifier(plat::RunLoop* loop) {
  // Without a loop of its own the main loop is looked up when a change
  // arrives, so a replaced main loop is never touched.
  std::weak_ptr<TallyReachability> weak = weak_from_this();
  // The loop pointer is captured raw, so a loop passed here has to outlive the registration.
  // tallyStopNotifier ends the registration by clearing the callback.
  target_->setCallback([weak, loop] {
    (loop ? *loop : plat::RunLoop::main()).post([weak] {
      if (auto self = weak.lock())
        plat::NotificationCenter::defaultCenter().post(kChangedNotification, self.get());
    });
  });
  return true;
}

// The destructor calls this, so a released monitor's target no longer holds the lambda.
void TallyReachability::tallyStopNotifier() { target_->setCallback(nullptr); }

// The checks run in this order: unreachable first; then the link-local monitor, which counts only
// direct links as Wi-Fi; then WWAN; then the remaining flags, with the reachable, local-address
// and direct bits masked off.
int TallyReachability::tallyNetworkStatusForFlags(uint32_t flags) const {
  if (!(flags & plat::kReachabilityReachable)) return NotReachable;
  if (key() == kLocalWiFiConnectionKey) return (flags & plat::kReachabilityIsDirect) ? ReachableViaWiFi : NotReachable;
  if (flags & plat::kReachabilityIsWWAN) return ReachableViaWWAN;
  uint32_t rest = flags & ~uint32_t(plat::kReachabilityReachable | plat::kReachabilityIsLocalAddress |
                                    plat::kReachabilityIsDirect);
  // Transient and connection-required together, with nothing else, count as not reachable. Either
  // of them mixed with other flags falls to the Wi-Fi case two lines below.
  if (rest == (plat::kReachabilityTransientConnection | plat::kReachabilityConnectionRequired)) return NotReachable;
  if (rest == 0) return ReachableViaWiFi;
  if (flags & (plat::kReachabilityTransientConnection | plat::kReachabilityConnectionRequired)) return ReachableViaWiFi;
  TallyUtil::log(3, "Uncaught reachability test. Flags: %@", std::string());
  return NotReachable;
}

// Unreadable flags read as 0, which every predicate below treats as no connection required.
uint32_t TallyReachability::tallyReachabilityFlags() const { return target_->flags().value_or(0); }

int TallyReachability::tallyCurrentReachabilityStatus() const {
  auto flags = target_->flags();
  return flags ? tallyNetworkStatusForFlags(*flags) : NotReachable;
}

bool TallyReachability::isTallyConnectionRequired() const {
  return tallyReachabilityFlags() & plat::kReachabilityConnectionRequired;
}

bool TallyReachability::isTallyConnectionOnDemand() const {
  uint32_t f = tallyReachabilityFlags();
  // Both traffic-triggered and on-demand connections count, but only when a connection is also
  // required.
  return (f & plat::kReachabilityConnectionRequired) &&
         (f & (plat::kReachabilityConnectionOnTraffic | plat::kReachabilityConnectionOnDemand));
}

bool TallyReachability::isTallyUserInterventionRequired() const {
  uint32_t f = tallyReachabilityFlags();
  // User intervention counts only together with connection-required.
  return (f & plat::kReachabilityConnectionRequired) && (f & plat::kReachabilityInterventionRequired);
}

}  // namespace analytics
