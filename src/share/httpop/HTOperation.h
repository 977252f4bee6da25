#pragma once
// The base of the operation library's operations: it runs concurrently
// (`main` starts the work and returns; the work calls `finish` when done,
// from any thread) and may ask the application for background time while it
// runs. Cancelling finishes the operation at once, through the same path as
// normal completion, so a queue always sees it leave.
//
// Make operations with std::make_shared: queues and delayed calls hold them.

#include <atomic>

#include "platform/core/BackgroundTasks.h"
#include "platform/core/Operation.h"

namespace httpop {

class HTOperation : public plat::Operation {
 public:
  HTOperation() = default;
  // Ends a background task still held.
  ~HTOperation() override;

  bool isAsynchronous() const final { return true; }
  // Marks the operation cancelled, then finishes it.
  void cancel() override;
  // Any thread; only the first call does anything: `willFinish`, then the
  // flags change from executing to finished.
  void finish();
  // Runs the operation on a private queue and waits until it has finished.
  // Called on the main loop's thread it keeps running that loop meanwhile,
  // so blocks and callbacks the operation sends to the main loop still run.
  void startAndWaitUntilFinished();

  bool continuesInAppBackground() const { return continuesInAppBackground_.load(); }
  void setContinuesInAppBackground(bool on) { continuesInAppBackground_ = on; }
  plat::BackgroundTaskIdentifier backgroundTaskID() const { return backgroundTaskID_.load(); }

 protected:
  // The work of a subclass, on the thread that started the operation.
  virtual void run() {}
  // Runs inside `finish` before the flags change; ends the background task.
  // Subclasses extend it and call this one.
  virtual void willFinish();
  // Asks the application, on the main loop, for background time.
  void startAppBackgroundTask();
  void endAppBackgroundTask();

 private:
  void main() final;
  std::atomic<bool> continuesInAppBackground_{false};
  std::atomic<bool> finishing_{false};
  std::atomic<plat::BackgroundTaskIdentifier> backgroundTaskID_{plat::kInvalidBackgroundTask};
};

}  // namespace httpop
