/*
 * Turns the reachability source's raw flag word for the zero IPv4 address into the three booleans
 * the rating prompt reads. It gives no answer when the source, the target or its flags are absent.
 */
#include "app/VXRateReachability.h"

#include <cstring>

#include "platform/net/ReachabilitySource.h"

namespace app {

VXRateReachability::VXRateReachability(std::shared_ptr<plat::ReachabilitySource> source) : source_(std::move(source)) {}

std::optional<kit::RateReachabilityFlags> VXRateReachability::flags() {
  if (!source_) return std::nullopt;
  sockaddr_in zero;
  // Clears the port, the address and the padding before only the family is set.
  std::memset(&zero, 0, sizeof zero);
  zero.sin_family = AF_INET;
  auto target = source_->createWithAddress(zero);
  if (!target) return std::nullopt;
  std::optional<uint32_t> raw = target->flags();
  if (!raw) return std::nullopt;
  // Any bits other than these three are dropped.
  return kit::RateReachabilityFlags{(*raw & plat::kReachabilityReachable) != 0,
                               (*raw & plat::kReachabilityConnectionRequired) != 0,
                               (*raw & plat::kReachabilityTransientConnection) != 0};
}

}  // namespace app
