/*
 * Provides reachability targets from two sources. The system source derives flags from this
 * machine's interfaces on each query. The manual source answers flags the caller set per key or by
 * default, and on every change it calls the callback of each target still alive. Manual targets
 * hold a reference to their source, which must outlive them, and look their flags up through it on
 * each call.
 */
#include "platform/net/ReachabilitySource.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <fstream>

namespace plat {
namespace {

// Flags of this machine: reachable over a "Wi-Fi" class link when a
// non-loopback interface is up with an IPv4 address (a default route is
// what the phone would check; a connected interface is the honest answer
// here), direct for the link-local network.
uint32_t systemFlags(bool linkLocal) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  uint32_t flags = 0;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    uint32_t ip = ntohl(reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
    bool isLinkLocal = (ip >> 16) == 0xA9FE;
    if (linkLocal && !isLinkLocal) continue;
    flags |= kReachabilityReachable;
    if (linkLocal) flags |= kReachabilityIsDirect;
  }
  freeifaddrs(list);
  return flags;
}

class SystemTarget final : public ReachabilityTarget {
 public:
  SystemTarget(bool linkLocal, bool loopback) : linkLocal_(linkLocal), loopback_(loopback) {}
  std::optional<uint32_t> flags() override {
    // Loopback targets always answer reachable and direct without looking at the interfaces.
    if (loopback_) return kReachabilityReachable | kReachabilityIsDirect;
    return systemFlags(linkLocal_);
  }
  void setCallback(std::function<void()>) override {}

 private:
  bool linkLocal_, loopback_;
};

class SystemSource final : public ReachabilitySource {
 public:
  std::shared_ptr<ReachabilityTarget> createWithName(const std::string& host) override {
    if (host.empty()) return nullptr;
    // Names beginning with "127.", and "localhost" and "::1", count as loopback; every other name
    // queries all interfaces as non-link-local.
    bool loopback = host == "localhost" || host.rfind("127.", 0) == 0 || host == "::1";
    return std::make_shared<SystemTarget>(false, loopback);
  }
  std::shared_ptr<ReachabilityTarget> createWithAddress(const sockaddr_in& a) override {
    uint32_t ip = ntohl(a.sin_addr.s_addr);
    return std::make_shared<SystemTarget>((ip >> 16) == 0xA9FE, (ip >> 24) == 127);
  }
};

}  // namespace

std::shared_ptr<ReachabilitySource> ReachabilitySource::system() {
  static auto source = std::make_shared<SystemSource>();
  return source;
}

class ManualReachabilitySource::Target final : public ReachabilityTarget {
 public:
  Target(ManualReachabilitySource& owner, std::string key) : owner_(owner), key_(std::move(key)) {}
  std::optional<uint32_t> flags() override { return owner_.flagsFor(key_); }
  void setCallback(std::function<void()> cb) override {
    std::lock_guard<std::mutex> lock(mutex_);
    callback_ = std::move(cb);
  }
  void notify() {
    std::function<void()> cb;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The callback is copied under the lock and run outside it, so a callback may call
      // setCallback or flags without deadlock.
      cb = callback_;
    }
    if (cb) cb();
  }

 private:
  ManualReachabilitySource& owner_;
  std::string key_;
  std::mutex mutex_;
  std::function<void()> callback_;
};

void ManualReachabilitySource::setFlags(const std::string& key, uint32_t flags) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    flags_[key] = flags;
  }
  // Every live target is notified on any change, not only the targets whose key changed.
  notifyAll();
}

void ManualReachabilitySource::setDefaultFlags(uint32_t flags) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultFlags_ = flags;
  }
  notifyAll();
}

void ManualReachabilitySource::notifyAll() {
  std::vector<std::shared_ptr<Target>> live;
  {
    // Targets are held weakly, and those already destroyed are skipped. Callbacks run after the
    // source's lock is released, since flags takes that lock.
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& w : targets_)
      if (auto t = w.lock()) live.push_back(t);
  }
  for (auto& t : live) t->notify();
}

std::optional<uint32_t> ManualReachabilitySource::flagsFor(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = flags_.find(key);
  // A key that was never set answers the default flags.
  return it == flags_.end() ? defaultFlags_ : it->second;
}

std::shared_ptr<ReachabilityTarget> ManualReachabilitySource::make(const std::string& key) {
  auto t = std::make_shared<Target>(*this, key);
  std::lock_guard<std::mutex> lock(mutex_);
  targets_.push_back(t);
  return t;
}

std::shared_ptr<ReachabilityTarget> ManualReachabilitySource::createWithName(const std::string& host) {
  if (host.empty()) return nullptr;
  return make(host);
}

std::shared_ptr<ReachabilityTarget> ManualReachabilitySource::createWithAddress(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return make(text);
}

}  // namespace plat
