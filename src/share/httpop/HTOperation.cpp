/*
 * Base operation whose start runs `run`, optionally holding an application background task
 * meanwhile, and which sends cancellation and completion through one `finish`.
 */
#include "share/httpop/HTOperation.h"

#include <memory>

#include "platform/core/OperationQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"

namespace httpop {

HTOperation::~HTOperation() { endAppBackgroundTask(); }

void HTOperation::main() {
  if (continuesInAppBackground()) startAppBackgroundTask();
  run();
}

void HTOperation::cancel() {
  plat::Operation::cancel();
  finish();
}

void HTOperation::finish() {
  // The flag, not `isFinished()`: a queue may already have finished an
  // operation cancelled before it started, and `willFinish` must still run.
  if (finishing_.exchange(true)) return;
  willFinish();
  plat::Operation::finish();
}

void HTOperation::willFinish() { endAppBackgroundTask(); }

void HTOperation::startAndWaitUntilFinished() {
  plat::OperationQueue queue("HTOperation.wait");
  // `shared_from_this` requires the operation to be owned by a shared_ptr already.
  queue.addOperation(std::static_pointer_cast<plat::Operation>(shared_from_this()));
  plat::RunLoop& main = plat::RunLoop::main();
  if (main.isCurrentThread()) {
    while (!isFinished()) main.runUntil([this] { return isFinished(); }, 3600);
  }
  queue.waitUntilAllOperationsAreFinished();
}

void HTOperation::startAppBackgroundTask() {
  // At most one task per operation, and none once cancelled.
  if (backgroundTaskID() != plat::kInvalidBackgroundTask || isCancelled()) return;
  std::weak_ptr<plat::Operation> weak = weak_from_this();
  plat::RunLoop::main().post([weak] {
    auto op = std::static_pointer_cast<HTOperation>(weak.lock());
    // Checked again, since the operation may be cancelled, finished or gone before the post runs.
    if (!op || op->isCancelled() || op->isFinished()) return;
    auto id = std::make_shared<plat::BackgroundTaskIdentifier>(plat::kInvalidBackgroundTask);
    *id = plat::Application::shared().beginBackgroundTask([id] { plat::Application::shared().endBackgroundTask(*id); });
    op->backgroundTaskID_ = *id;
  });
}

void HTOperation::endAppBackgroundTask() {
  // Exchanging to invalid lets only one caller end a given task.
  plat::BackgroundTaskIdentifier id = backgroundTaskID_.exchange(plat::kInvalidBackgroundTask);
  if (id == plat::kInvalidBackgroundTask) return;
  plat::RunLoop::main().post([id] { plat::Application::shared().endBackgroundTask(id); });
}

}  // namespace httpop
