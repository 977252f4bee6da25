#pragma once
// The rating prompt's network test on this platform: the reachability flags
// of the zero IPv4 address, read from the reachability source. Nothing is
// sent over the network. Any thread.

#include <memory>

#include "kit/RateReachability.h"

namespace plat {
class ReachabilitySource;
}

namespace app {

class VXRateReachability final : public kit::RateReachability {
 public:
  explicit VXRateReachability(std::shared_ptr<plat::ReachabilitySource> source);
  std::optional<kit::RateReachabilityFlags> flags() override;

 private:
  std::shared_ptr<plat::ReachabilitySource> source_;
};

}  // namespace app
