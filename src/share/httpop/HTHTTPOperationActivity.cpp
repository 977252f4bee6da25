#include <memory>
#include <mutex>

#include "platform/core/NetworkActivity.h"
#include "platform/core/RunLoop.h"
#include "share/httpop/HTHTTPOperation.h"

// The library's activity indicator. Each running operation that updates it
// holds the one process-wide network-activity count while it runs, so a
// headless script's `settle` waits for it. The 0.25 s tail that keeps the
// indicator up between back-to-back requests is a timer on the network
// thread's real-clock loop and holds no count; counts change on the
// operations' threads, so a tail is stopped by a task posted to its loop
// (a timer is invalidated on the thread that drives its loop).

namespace httpop {

namespace {

struct ActivityIndicator {
  std::mutex mutex;
  int count = 0;
  bool visible = false;
  std::shared_ptr<plat::Timer> tail;

  static ActivityIndicator& shared() {
    static ActivityIndicator* indicator = new ActivityIndicator;  // lives as long as the network thread
    return *indicator;
  }
};

}  // namespace

void HTHTTPOperation::incrementOperationCount() {
  if (!updatesNetworkActivityIndicator() || incremented_.exchange(true)) return;
  plat::NetworkActivity::shared().begin();
  auto& indicator = ActivityIndicator::shared();
  std::lock_guard<std::mutex> lock(indicator.mutex);
  ++indicator.count;
  if (auto tail = std::move(indicator.tail)) networkRunLoop().post([tail] { tail->invalidate(); });
  indicator.visible = true;
}

void HTHTTPOperation::decrementOperationCount() {
  if (!incremented_.load() || decremented_.exchange(true)) return;
  plat::NetworkActivity::shared().end();
  auto& indicator = ActivityIndicator::shared();
  std::lock_guard<std::mutex> lock(indicator.mutex);
  if (--indicator.count > 0) return;
  if (auto tail = std::move(indicator.tail)) networkRunLoop().post([tail] { tail->invalidate(); });
  indicator.tail = networkRunLoop().scheduleTimer(0.25, false, [](plat::Timer& fired) {
    auto& shown = ActivityIndicator::shared();
    std::lock_guard<std::mutex> hold(shown.mutex);
    if (shown.tail.get() != &fired) return;  // a newer tail or an operation took over
    shown.tail.reset();
    if (shown.count == 0) shown.visible = false;
  });
}

bool HTHTTPOperation::isNetworkActivityIndicatorVisible() {
  auto& indicator = ActivityIndicator::shared();
  std::lock_guard<std::mutex> lock(indicator.mutex);
  return indicator.visible;
}

}  // namespace httpop
