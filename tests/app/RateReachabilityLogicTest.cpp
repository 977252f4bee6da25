#include <gtest/gtest.h>

#include "app/VXRateReachability.h"
#include "platform/net/ReachabilitySource.h"

namespace {

TEST(RateReachability, ReadsTheZeroAddressFlags) {
  auto source = std::make_shared<plat::ManualReachabilitySource>();
  app::VXRateReachability reach(source);
  // With every other address at 0, any set bit the reader reports can only come from the zero
  // address.
  source->setDefaultFlags(0);  // other addresses say nothing
  source->setFlags("0.0.0.0", plat::kReachabilityReachable | plat::kReachabilityConnectionRequired);
  auto f = reach.flags();
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->reachable);
  EXPECT_TRUE(f->connectionRequired);
  EXPECT_FALSE(f->transientConnection);
  source->setFlags("0.0.0.0", plat::kReachabilityTransientConnection);
  f = reach.flags();
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->reachable);
  EXPECT_TRUE(f->transientConnection);
  EXPECT_FALSE(app::VXRateReachability(nullptr).flags());
}

}  // namespace
