#pragma once
// The network test of the rating prompt: the reachability flags of the zero
// IPv4 address, read from the network library's reachability check. No
// request is sent to find out.

#include <memory>
#include <optional>

namespace kit {

struct RateReachabilityFlags {
  bool reachable = false;
  bool connectionRequired = false;
  bool transientConnection = false;
};

class RateReachability {
 public:
  virtual ~RateReachability() = default;
  // The current flags; nullopt when they could not be read.
  virtual std::optional<RateReachabilityFlags> flags() = 0;
};

// Stands in while no reachability check is wired in: the flags cannot be
// read, so the prompt is never shown (uses are still counted).
class NullRateReachability final : public RateReachability {
 public:
  std::optional<RateReachabilityFlags> flags() override { return std::nullopt; }
};

}  // namespace kit
