/*
 * A process-wide count of pending work, plus a token that lowers it once, however many copies are
 * made of it.
 */
#include "platform/core/PendingWork.h"

#include "platform/core/Assert.h"

namespace plat {

PendingWork& PendingWork::shared() {
  static PendingWork instance;
  return instance;
}

void PendingWork::end() {
  int before = count_.fetch_sub(1);
  VX_ASSERT(before > 0, "PendingWork::end: no work was begun");
}

std::shared_ptr<void> PendingWork::scope() {
  shared().begin();
  // The deleter of a null shared_ptr still runs when the last copy goes, so the count drops
  // exactly once.
  return std::shared_ptr<void>(nullptr, [](void*) { shared().end(); });
}

}  // namespace plat
