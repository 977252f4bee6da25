/*
 * Keeps the process-wide delegate as a weak reference in a function-local static, so the slot
 * never keeps it alive. started() and stopped() forward only while that delegate still exists.
 */
#include "share/dropbox/DRNetworkRequestDelegate.h"

namespace share::dropbox {
namespace {
std::weak_ptr<DRNetworkRequestDelegate>& networkDelegateSlot() {
  static std::weak_ptr<DRNetworkRequestDelegate> slot;
  return slot;
}
}  // namespace

void DRNetworkRequestDelegate::setShared(std::weak_ptr<DRNetworkRequestDelegate> delegate) {
  networkDelegateSlot() = std::move(delegate);
}

void DRNetworkRequestDelegate::started() {
  if (auto d = networkDelegateSlot().lock()) d->networkRequestStarted();
}

void DRNetworkRequestDelegate::stopped() {
  if (auto d = networkDelegateSlot().lock()) d->networkRequestStopped();
}

}  // namespace share::dropbox
