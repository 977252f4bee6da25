#pragma once
// Where reachability flags come from (the phone's SystemConfiguration
// reachability): a target per host name or IPv4 address that answers its
// current flags and reports changes through a callback (any thread).
//
// `system()` reads the machine's interfaces (not its routes) when asked; it
// does not watch for changes. `ManualReachabilitySource` takes its flags
// from the caller (tests, scripted runs) and reports every change.

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plat {

enum ReachabilityFlag : uint32_t {
  kReachabilityTransientConnection = 1u << 0,
  kReachabilityReachable = 1u << 1,
  kReachabilityConnectionRequired = 1u << 2,
  kReachabilityConnectionOnTraffic = 1u << 3,
  kReachabilityInterventionRequired = 1u << 4,
  kReachabilityConnectionOnDemand = 1u << 5,
  kReachabilityIsLocalAddress = 1u << 16,
  kReachabilityIsDirect = 1u << 17,
  kReachabilityIsWWAN = 1u << 18,
};

class ReachabilityTarget {
 public:
  virtual ~ReachabilityTarget() = default;
  // Nothing when the flags cannot be read.
  virtual std::optional<uint32_t> flags() = 0;
  // Called on any thread whenever the flags may have changed; empty to stop.
  virtual void setCallback(std::function<void()> callback) = 0;
};

class ReachabilitySource {
 public:
  virtual ~ReachabilitySource() = default;
  // Null when no target can be made.
  virtual std::shared_ptr<ReachabilityTarget> createWithName(const std::string& host) = 0;
  virtual std::shared_ptr<ReachabilityTarget> createWithAddress(const sockaddr_in& address) = 0;
  static std::shared_ptr<ReachabilitySource> system();
};

class ManualReachabilitySource final : public ReachabilitySource {
 public:
  // Flags for a host name or dotted address ("0.0.0.0", "169.254.0.0");
  // targets without their own entry use `setDefaultFlags`.
  void setFlags(const std::string& key, uint32_t flags);
  void setDefaultFlags(uint32_t flags);
  std::shared_ptr<ReachabilityTarget> createWithName(const std::string& host) override;
  std::shared_ptr<ReachabilityTarget> createWithAddress(const sockaddr_in& address) override;

 private:
  class Target;
  std::shared_ptr<ReachabilityTarget> make(const std::string& key);
  std::optional<uint32_t> flagsFor(const std::string& key);
  void notifyAll();
  std::mutex mutex_;
  std::map<std::string, uint32_t> flags_;
  uint32_t defaultFlags_ = kReachabilityReachable;
  std::vector<std::weak_ptr<Target>> targets_;
};

}  // namespace plat
