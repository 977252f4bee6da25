#pragma once
// What every upload queue of the client shares: the HTTP tasks in flight (at
// most 9 at once), background-task protection while any runs, the resend
// when the network comes back, and the application's background state,
// which holds resending back.
//
// State is touched on the agent queue only. Task outcomes arrive on the main
// loop and the notifications on their posting threads; both only schedule
// work on the agent queue, holding the sender weakly.

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "analytics/TallyHttpAsyncTaskDelegate.h"
#include "platform/core/BackgroundTasks.h"
#include "platform/core/NotificationCenter.h"

namespace plat {
class SerialQueue;
}

namespace analytics {

class TallyHttpAsyncTask;

class TallyDataSenderBase : public TallyHttpAsyncTaskDelegate, public std::enable_shared_from_this<TallyDataSenderBase> {
 public:
  static constexpr size_t kMaxTasksInFlight = 9;

  explicit TallyDataSenderBase(plat::SerialQueue& queue);
  ~TallyDataSenderBase() override;
  TallyDataSenderBase(const TallyDataSenderBase&) = delete;
  TallyDataSenderBase& operator=(const TallyDataSenderBase&) = delete;

  // Starts observing the network and the application; call once the
  // sender is owned by a shared pointer.
  void initialize();

  bool hasOngoingTasksWindow() const { return runningTasks_.size() < kMaxTasksInFlight; }
  size_t runningTaskCount() const { return runningTasks_.size(); }
  void registerNewTask(std::shared_ptr<TallyHttpAsyncTask> task);
  virtual void unregisterTask(const TallyHttpAsyncTask& task, bool completedSuccessfully);
  void cancelTasks();
  void startBackgroundTaskTrackingIfNeeded();
  void stopBackgroundTasksTracking();
  void networkStatusChanged(bool reachable);
  // Resends unless the application is in the background.
  void performRetransmitNotSentBlocks();

  virtual void retransmitNotSentBlocks() = 0;
  virtual void didCompleteAllTasks() = 0;

  // Whether a background task protects the uploads (the agent's background
  // support); on by default.
  void setBackgroundSupported(bool supported) { backgroundSupported_ = supported; }
  bool isInBackground() const { return inBackground_; }

 protected:
  plat::SerialQueue& queue() const { return queue_; }
  // Runs `fn` on the agent queue if the sender is still alive then.
  void schedule(std::function<void(TallyDataSenderBase&)> fn);
  std::vector<std::shared_ptr<TallyHttpAsyncTask>> runningTasks_;

 private:
  plat::SerialQueue& queue_;
  plat::BackgroundTaskIdentifier backgroundTask_ = plat::kInvalidBackgroundTask;
  bool backgroundSupported_ = true;
  std::atomic<bool> inBackground_{false};
  std::vector<plat::ObserverHandle> observers_;
};

}  // namespace analytics
