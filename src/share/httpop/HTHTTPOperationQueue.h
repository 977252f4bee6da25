#pragma once
// The operation queue of the HTTP operation library (at most 4 operations
// at a time). Beyond running operations it keeps running totals of the
// bytes its HTTP operations send and receive, the bytes expected and the
// progress fractions of the whole batch, from the first operation added to
// an empty queue until the last one leaves. Figures of operations that
// finished stay in the totals until the next batch begins; a cancelled
// operation's transferred bytes leave them (its expected sizes stay).
//
// Every update of the figures runs on the queue's progress queue, one at a
// time and in the order of the changes; delegate messages are sent there
// and waited for; blocks run later on the main loop or the block queue.
// Make it with `create`: blocks hold the queue weakly.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/core/OperationQueue.h"
#include "share/httpop/HTHTTPOperationQueueDelegate.h"

namespace httpop {

namespace detail {
class SerialBlockQueue;
}

class HTHTTPOperation;

class HTHTTPOperationQueue : public plat::OperationQueue, public std::enable_shared_from_this<HTHTTPOperationQueue> {
 public:
  enum class BatchEvent : unsigned char { WillStart, WillFinish, DidStart, DidUpload, DidDownload, DidMakeProgress, DidFinish };
  using Block = std::function<void(HTHTTPOperationQueue&)>;

  static std::shared_ptr<HTHTTPOperationQueue> create();
  // The process-wide queue, made on first use.
  static HTHTTPOperationQueue& sharedQueue();
  // Waits for the operations, as every queue does.
  ~HTHTTPOperationQueue();

  void setDelegate(const std::shared_ptr<HTHTTPOperationQueueDelegate>& delegate);
  const std::string& uniqueString() const { return uniqueString_; }
  float downloadProgress() const;
  float uploadProgress() const;
  int64_t bytesDownloaded() const;
  int64_t bytesUploaded() const;
  int64_t expectedDownloadBytes() const;
  int64_t expectedUploadBytes() const;
  // On the main loop's clock.
  std::optional<double> startDate() const;
  std::optional<double> finishDate() const;
  double elapsedSeconds() const;
  bool performsBlocksOnMainQueue() const;
  void setPerformsBlocksOnMainQueue(bool on);
  void setBlock(BatchEvent event, Block block);
  Block blockForEvent(BatchEvent event) const;

  // Waits until every figure update queued so far has run (and so every
  // delegate message), for callers that read the figures after a batch.
  void drainProgress();

 protected:
  HTHTTPOperationQueue();

 private:
  struct Figures {
    std::map<std::string, int64_t> downloaded, uploaded, expectedDownload, expectedUpload;
    int64_t bytesDownloaded = 0, bytesUploaded = 0, expectedDownloadBytes = 0, expectedUploadBytes = 0;
    float downloadProgress = 0, uploadProgress = 0;
    std::optional<double> startDate, finishDate;
  };
  void operationChanged(Change change, const std::shared_ptr<plat::Operation>& op, size_t count);
  void observe(const std::shared_ptr<HTHTTPOperation>& op);
  void stopObserving(HTHTTPOperation* op);
  void counterChanged(const std::weak_ptr<HTHTTPOperation>& weak, int which);
  // On the progress queue: the delegate message now, the block later.
  void performDelegateMethod(BatchEvent event);
  void onProgressQueue(std::function<void()> update);

  const std::string uniqueString_;
  std::shared_ptr<detail::SerialBlockQueue> progressQueue_, blockQueue_;
  mutable std::mutex mutex_;  // the figures, delegate, blocks
  Figures figures_;
  std::weak_ptr<HTHTTPOperationQueueDelegate> delegate_;
  bool performsBlocksOnMainQueue_ = false;
  Block blocks_[7];
  // Lets counter observers reach the queue only while it is alive.
  struct Life {
    std::mutex mutex;
    HTHTTPOperationQueue* queue = nullptr;
  };
  std::shared_ptr<Life> life_ = std::make_shared<Life>();
  std::mutex observationMutex_;  // the observed set
  std::map<HTHTTPOperation*, std::pair<std::weak_ptr<HTHTTPOperation>, uint64_t>> observed_;
};

}  // namespace httpop
