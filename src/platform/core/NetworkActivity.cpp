/*
 * Holds the single process-wide counter and checks, on each end, that it was above zero before
 * lowering.
 */
#include "platform/core/NetworkActivity.h"

#include "platform/core/Assert.h"

namespace plat {

NetworkActivity& NetworkActivity::shared() {
  static NetworkActivity instance;
  return instance;
}

void NetworkActivity::end() {
  int before = count_.fetch_sub(1);
  VX_ASSERT(before > 0, "NetworkActivity::end: no work was begun");
}

}  // namespace plat
