/*
 * Shared upload-queue machinery for the client's report senders: it keeps the shared pointers of
 * in-flight HTTP tasks, holds one platform background task while any of them runs, and asks the
 * subclass to resend stored blocks after an acknowledged upload or when the network becomes
 * reachable. Notification callbacks capture only a weak pointer and either set the background flag
 * or schedule work onto the agent queue. The subclass supplies `retransmitNotSentBlocks` and
 * `didCompleteAllTasks`. `registerNewTask` and `unregisterTask` drive both the task list and the
 * background task.
 */
#include "analytics/TallyDataSenderBase.h"

#include <algorithm>

#include "analytics/TallyHttpAsyncTask.h"
#include "analytics/TallyNetworkUtil.h"
#include "analytics/TallyUtil.h"
#include "platform/core/SerialQueue.h"
#include "platform/ui/Application.h"

namespace analytics {

// Only a reference is kept, so the queue must outlive the sender.
TallyDataSenderBase::TallyDataSenderBase(plat::SerialQueue& queue) : queue_(queue) {}

TallyDataSenderBase::~TallyDataSenderBase() {
  // The observers are dropped first, then in-flight tasks are cancelled, then any background task
  // is ended. Cancelling here does not go through `unregisterTask`, so `didCompleteAllTasks` is
  // not called during destruction.
  observers_.clear();
  cancelTasks();
  stopBackgroundTasksTracking();
}

void TallyDataSenderBase::initialize() {
  auto& center = plat::NotificationCenter::defaultCenter();
  // `weak_from_this` is empty unless a shared pointer already owns the sender, and then every
  // callback below does nothing; hence the rule to call this only after shared ownership exists.
  std::weak_ptr<TallyDataSenderBase> weak = weak_from_this();
  observers_.emplace_back(center, center.addObserver(TallyNetworkUtil::kStatusChangedNotification, nullptr,
                                                     [weak](const plat::Notification&) {
                                                       if (auto self = weak.lock())
                                                         self->networkStatusChanged(TallyNetworkUtil::isNetworkReachable());
                                                     }));
  // The flag starts from the application's current state and is then kept current by the two
  // notifications below; it is atomic because those notifications set it from their posting
  // threads.
  inBackground_ = plat::Application::shared().applicationState() == plat::ApplicationState::Background;
  observers_.emplace_back(center, center.addObserver(plat::kApplicationDidEnterBackgroundNotification, nullptr,
                                                     [weak](const plat::Notification&) {
                                                       if (auto self = weak.lock()) self->inBackground_ = true;
                                                     }));
  observers_.emplace_back(center, center.addObserver(plat::kApplicationWillEnterForegroundNotification, nullptr,
                                                     [weak](const plat::Notification&) {
                                                       if (auto self = weak.lock()) self->inBackground_ = false;
                                                     }));
}

void TallyDataSenderBase::schedule(std::function<void(TallyDataSenderBase&)> fn) {
  std::weak_ptr<TallyDataSenderBase> weak = weak_from_this();
  // If the sender is destroyed before the queue runs the block, the lock fails and `fn` is dropped
  // unrun.
  queue_.async([weak, fn = std::move(fn)] {
    if (auto self = weak.lock()) fn(*self);
  });
}

void TallyDataSenderBase::registerNewTask(std::shared_ptr<TallyHttpAsyncTask> task) {
  // The background task is begun before the task is stored, so a running upload is never left
  // unprotected. Checking the in-flight limit with `hasOngoingTasksWindow` is the caller's job.
  startBackgroundTaskTrackingIfNeeded();
  runningTasks_.push_back(std::move(task));
}

void TallyDataSenderBase::unregisterTask(const TallyHttpAsyncTask& task, bool completedSuccessfully) {
  // Tasks are matched by address; an unknown task removes nothing, but the steps below still run.
  auto it = std::find_if(runningTasks_.begin(), runningTasks_.end(), [&](const auto& t) { return t.get() == &task; });
  if (it != runningTasks_.end()) runningTasks_.erase(it);
  // The resend runs before the emptiness check, so any tasks it registers keep the list non-empty.
  // `didCompleteAllTasks` then fires only when the resend started nothing, or was skipped because
  // the application is in the background.
  if (completedSuccessfully) performRetransmitNotSentBlocks();
  if (runningTasks_.empty()) {
    didCompleteAllTasks();
    stopBackgroundTasksTracking();
  }
}

void TallyDataSenderBase::cancelTasks() {
  for (const auto& task : runningTasks_) task->cancelTask();
  runningTasks_.clear();
}

void TallyDataSenderBase::startBackgroundTaskTrackingIfNeeded() {
  // At most one background task is held at a time. None is taken when background support is off.
  // The expiration handler only logs.
  if (!backgroundSupported_ || backgroundTask_ != plat::kInvalidBackgroundTask) return;
  TallyUtil::log(2, "Tally: start background task");
  backgroundTask_ = plat::Application::shared().beginBackgroundTask(
      [] { TallyUtil::log(2, "Tally: expiration handler reached"); });
}

void TallyDataSenderBase::stopBackgroundTasksTracking() {
  // The call can be repeated safely: once the identifier is reset, later calls return at once.
  if (backgroundTask_ == plat::kInvalidBackgroundTask) return;
  TallyUtil::log(2, "Tally: stop background task");
  plat::Application::shared().endBackgroundTask(backgroundTask_);
  backgroundTask_ = plat::kInvalidBackgroundTask;
}

void TallyDataSenderBase::networkStatusChanged(bool reachable) {
  TallyUtil::log(2, "TallySession: networkStatusChanged to %@ reachable", reachable ? "" : "not");
  // Only a change to reachable matters; the resend is moved onto the agent queue because the
  // notification may arrive on another thread.
  if (reachable) schedule([](TallyDataSenderBase& self) { self.performRetransmitNotSentBlocks(); });
}

void TallyDataSenderBase::performRetransmitNotSentBlocks() {
  if (inBackground_) {
    TallyUtil::log(2, "Tally: application is in background, skipping sending data.");
    return;
  }
  retransmitNotSentBlocks();
}

}  // namespace analytics
