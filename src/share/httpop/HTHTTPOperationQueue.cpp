/*
 * Runs HTTP operations at most four at a time and keeps batch totals of the bytes they transfer
 * and expect. The operation observer set in the constructor reports each operation added or
 * finished. Those reports start and end batches and attach a counter observer to each HTTP
 * operation, whose calls reach `counterChanged` on the network thread. Both paths read their
 * values at once and queue the update onto the serial progress queue. There `figures_` change
 * under `mutex_`, and `performDelegateMethod` calls the delegate and schedules the block. The
 * destructor detaches both observers and drains that queue before the members go away.
 */
#include "share/httpop/HTHTTPOperationQueue.h"

#include <vector>

#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Uuid.h"
#include "share/httpop/HTHTTPOperation.h"
#include "share/httpop/detail/SerialBlockQueue.h"

// Threads: changes of the operation list are reported on the thread that
// added or finished the operation; counter changes on the network thread.
// Both read their figures at once and hand the update to the progress
// queue, which applies them one at a time in order. The queue's own state
// is guarded by `mutex_`; the observed set by `observationMutex_`.

namespace httpop {

namespace {

// Zero when nothing is expected, so there is no division by zero; 300 of 1200 bytes gives 0.25.
float fraction(int64_t done, int64_t expected) {
  return expected == 0 ? 0.0f : static_cast<float>(done) / static_cast<float>(expected);
}

// Totals are recomputed from the per-operation tables, so a replaced or erased entry shows at
// once.
int64_t sum(const std::map<std::string, int64_t>& table) {
  int64_t total = 0;
  for (const auto& [key, value] : table) total += value;
  return total;
}

// Anything that is neither bytes downloaded nor bytes uploaded is treated as a response.
enum CounterKind : int { kDownloaded = 0, kUploaded = 1, kResponse = 2 };

}  // namespace

HTHTTPOperationQueue::HTHTTPOperationQueue()
    : plat::OperationQueue("HTHTTPOperationQueue"), uniqueString_(plat::Uuid::randomString()) {
  const void* self = this;
  progressQueue_ = detail::SerialBlockQueue::create(plat::format("%@.%p.progress", "HTHTTPOperationQueue", self));
  blockQueue_ = detail::SerialBlockQueue::create(plat::format("%@.%p.blocks", "HTHTTPOperationQueue", self));
  setMaxConcurrentOperationCount(4);
  // Counter observers reach the queue only through `life_`; the destructor sets this back to null
  // under its mutex.
  life_->queue = this;
  // `this` stays valid for every call: the destructor waits for the
  // operations and removes the observer before anything is torn down.
  setOperationObserver([this](Change change, const std::shared_ptr<plat::Operation>& op, size_t count) {
    operationChanged(change, op, count);
  });
}

// A shared_ptr owner is required, because `performDelegateMethod` uses `weak_from_this` for its
// blocks.
std::shared_ptr<HTHTTPOperationQueue> HTHTTPOperationQueue::create() {
  return std::shared_ptr<HTHTTPOperationQueue>(new HTHTTPOperationQueue);
}

HTHTTPOperationQueue& HTHTTPOperationQueue::sharedQueue() {
  // The heap-held owner is never deleted, so the shared queue's destructor never runs.
  static auto* queue = new std::shared_ptr<HTHTTPOperationQueue>(create());
  return **queue;
}

HTHTTPOperationQueue::~HTHTTPOperationQueue() {
  // Order matters. Waiting first leaves no operation to report. Removing the observer stops batch
  // changes. Clearing `life_->queue` under its mutex waits out any counter callback in progress
  // and makes later ones return. The final drain runs every queued update, each of which holds a
  // raw `this`, while the members still exist.
  waitUntilAllOperationsAreFinished();
  setOperationObserver(nullptr);
  {
    std::lock_guard<std::mutex> lock(life_->mutex);
    life_->queue = nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(observationMutex_);
    for (auto& [raw, entry] : observed_)
      if (auto op = entry.first.lock()) op->removeCounterObserver(entry.second);
    observed_.clear();
  }
  drainProgress();
}

// The progress queue is serial, so an empty synchronous task returns only after everything queued
// before it.
void HTHTTPOperationQueue::drainProgress() { progressQueue_->sync([] {}); }

// --- accessors

void HTHTTPOperationQueue::setDelegate(const std::shared_ptr<HTHTTPOperationQueueDelegate>& delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = delegate;
}

float HTHTTPOperationQueue::downloadProgress() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return figures_.downloadProgress;
}

float HTHTTPOperationQueue::uploadProgress() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return figures_.uploadProgress;
}

int64_t HTHTTPOperationQueue::bytesDownloaded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return figures_.bytesDownloaded;
}

int64_t HTHTTPOperationQueue::bytesUploaded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return figures_.bytesUploaded;
}

int64_t HTHTTPOperationQueue::expectedDownloadBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return figures_.expectedDownloadBytes;
}

int64_t HTHTTPOperationQueue::expectedUploadBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return figures_.expectedUploadBytes;
}

std::optional<double> HTHTTPOperationQueue::startDate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return figures_.startDate;
}

std::optional<double> HTHTTPOperationQueue::finishDate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return figures_.finishDate;
}

double HTHTTPOperationQueue::elapsedSeconds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!figures_.startDate) return 0;
  return figures_.finishDate.value_or(plat::RunLoop::main().now()) - *figures_.startDate;
}

bool HTHTTPOperationQueue::performsBlocksOnMainQueue() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return performsBlocksOnMainQueue_;
}

void HTHTTPOperationQueue::setPerformsBlocksOnMainQueue(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  performsBlocksOnMainQueue_ = on;
}

void HTHTTPOperationQueue::setBlock(BatchEvent event, Block block) {
  std::lock_guard<std::mutex> lock(mutex_);
  blocks_[static_cast<int>(event)] = std::move(block);
}

HTHTTPOperationQueue::Block HTHTTPOperationQueue::blockForEvent(BatchEvent event) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return blocks_[static_cast<int>(event)];
}

// --- batch messages

void HTHTTPOperationQueue::onProgressQueue(std::function<void()> update) { progressQueue_->async(std::move(update)); }

void HTHTTPOperationQueue::performDelegateMethod(BatchEvent event) {
  // The delegate and flag are copied under the lock and the delegate is called after it is
  // released, so a delegate method may call the accessors that take this non-recursive mutex.
  std::shared_ptr<HTHTTPOperationQueueDelegate> d;
  bool onMain;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    d = delegate_.lock();
    onMain = performsBlocksOnMainQueue_;
  }
  if (d) {
    switch (event) {
      case BatchEvent::WillStart: d->httpOperationQueueWillStart(*this); break;
      case BatchEvent::WillFinish: d->httpOperationQueueWillFinish(*this); break;
      case BatchEvent::DidStart: d->httpOperationQueueDidStart(*this); break;
      case BatchEvent::DidUpload: d->httpOperationQueueDidUpload(*this); break;
      case BatchEvent::DidDownload: d->httpOperationQueueDidDownload(*this); break;
      case BatchEvent::DidMakeProgress: d->httpOperationQueueDidMakeProgress(*this); break;
      case BatchEvent::DidFinish: d->httpOperationQueueDidFinish(*this); break;
    }
  }
  Block block = blockForEvent(event);
  if (!block) return;
  // Held weakly, so a block still pending when the queue is destroyed is skipped. Blocks run later
  // and may see figures newer than their event.
  auto task = [weak = weak_from_this(), block = std::move(block)] {
    if (auto queue = weak.lock()) block(*queue);
  };
  if (onMain) plat::RunLoop::main().post(std::move(task));
  else blockQueue_->async(std::move(task));
}

// --- observation

void HTHTTPOperationQueue::operationChanged(Change change, const std::shared_ptr<plat::Operation>& op, size_t count) {
  // Read here so the dates record when the change happened, not when the progress queue reached
  // it.
  const double now = plat::RunLoop::main().now();
  // A batch begins when an operation enters an empty queue (count 1) and ends when the last one
  // finishes (count 0).
  const bool began = change == Change::Added && count == 1;
  const bool ended = change == Change::Finished && count == 0;
  // Queued order for a first add: reset and WillStart, this operation's expected upload, then
  // DidStart. For the last finish: WillFinish, the cleanup, then DidFinish.
  if (began) {
    onProgressQueue([this, now] {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The reset is the only place where finished operations' figures leave the totals.
        figures_ = Figures{};
        figures_.startDate = now;
      }
      performDelegateMethod(BatchEvent::WillStart);
    });
  }
  if (ended) onProgressQueue([this] { performDelegateMethod(BatchEvent::WillFinish); });

  // Other operations still begin and end batches but add nothing to the figures.
  if (auto http = std::dynamic_pointer_cast<HTHTTPOperation>(op)) {
    const std::string key = http->uniqueString();
    if (change == Change::Added) {
      auto body = http->requestBody();
      const int64_t expected = body ? body->httpContentLength() : 0;
      onProgressQueue([this, key, expected] {
        std::lock_guard<std::mutex> lock(mutex_);
        figures_.expectedUpload[key] = expected;
      });
      observe(http);
    } else {
      // Only transferred bytes are dropped; expected sizes stay. With A at 300 and B at 100 of
      // 2000 expected, cancelling A leaves 100 of 2000, which is 0.05.
      if (http->isCancelled()) {
        onProgressQueue([this, key] {
          std::lock_guard<std::mutex> lock(mutex_);
          figures_.downloaded.erase(key);
          figures_.uploaded.erase(key);
          figures_.bytesDownloaded = sum(figures_.downloaded);
          figures_.bytesUploaded = sum(figures_.uploaded);
          figures_.downloadProgress = fraction(figures_.bytesDownloaded, figures_.expectedDownloadBytes);
          figures_.uploadProgress = fraction(figures_.bytesUploaded, figures_.expectedUploadBytes);
        });
      }
      stopObserving(http.get());
    }
  }

  if (began) {
    onProgressQueue([this] { performDelegateMethod(BatchEvent::DidStart); });
  } else if (ended) {
    onProgressQueue([this, now] {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        figures_.finishDate = now;
      }
      performDelegateMethod(BatchEvent::DidFinish);
    });
  }
}

void HTHTTPOperationQueue::observe(const std::shared_ptr<HTHTTPOperation>& op) {
  std::lock_guard<std::mutex> lock(observationMutex_);
  // An operation already observed keeps its single registration and token.
  if (observed_.count(op.get())) return;
  std::weak_ptr<HTHTTPOperation> weak = op;
  auto life = life_;
  // The callback keeps neither the queue nor the operation alive. It calls `counterChanged` while
  // holding the life mutex, which lets the destructor wait for it.
  uint64_t token = op->addCounterObserver([life, weak](HTURLConnectionOperation::Counter counter) {
    std::lock_guard<std::mutex> alive(life->mutex);
    if (!life->queue) return;
    int which = counter == HTURLConnectionOperation::Counter::BytesDownloaded ? kDownloaded
                : counter == HTURLConnectionOperation::Counter::BytesUploaded ? kUploaded
                                                                               : kResponse;
    life->queue->counterChanged(weak, which);
  });
  observed_[op.get()] = {weak, token};
}

void HTHTTPOperationQueue::stopObserving(HTHTTPOperation* op) {
  std::lock_guard<std::mutex> lock(observationMutex_);
  auto it = observed_.find(op);
  if (it == observed_.end()) return;
  op->removeCounterObserver(it->second.second);
  observed_.erase(it);
}

// Network thread: reads the figure now, applies it on the progress queue.
void HTHTTPOperationQueue::counterChanged(const std::weak_ptr<HTHTTPOperation>& weak, int which) {
  auto op = weak.lock();
  if (!op) return;
  const std::string key = op->uniqueString();
  if (which == kResponse) {
    auto response = op->response();
    const int64_t expected = response ? response->expectedContentLength : -1;
    // An unknown or zero length is left out of the expected download total. The new total is
    // summed only at the next download change, and a response sends no delegate message.
    if (expected == -1 || expected == 0) return;
    onProgressQueue([this, key, expected] {
      std::lock_guard<std::mutex> lock(mutex_);
      figures_.expectedDownload[key] = expected;
    });
    return;
  }
  const bool down = which == kDownloaded;
  // The operation's running total, not a delta, so each report replaces its entry; A at 300 and B
  // at 100 of 1000 each give 400 of 2000, which is 0.2.
  const int64_t value = down ? op->bytesDownloaded() : op->bytesUploaded();
  onProgressQueue([this, key, value, down] {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Figures& f = figures_;
      if (down) {
        f.downloaded[key] = value;
        f.bytesDownloaded = sum(f.downloaded);
        f.expectedDownloadBytes = sum(f.expectedDownload);
        f.downloadProgress = fraction(f.bytesDownloaded, f.expectedDownloadBytes);
      } else {
        f.uploaded[key] = value;
        f.bytesUploaded = sum(f.uploaded);
        f.expectedUploadBytes = sum(f.expectedUpload);
        f.uploadProgress = fraction(f.bytesUploaded, f.expectedUploadBytes);
      }
    }
    performDelegateMethod(down ? BatchEvent::DidDownload : BatchEvent::DidUpload);
    performDelegateMethod(BatchEvent::DidMakeProgress);
  });
}

}  // namespace httpop
