/*
 * Declares the batch queue and the delegate it notifies. The queue implements the request
 * callbacks, so requests report finish, failure, sizes and progress to it. It forwards these to
 * delegate selectors and to progress indicators held by weak pointer. It must be owned by a
 * shared_ptr, because requests receive weak_from_this().
 */
#pragma once
// A batch of requests: runs them 4 at a time (created suspended; `go()`
// starts it), sums their progress for one pair of indicators, keeps the
// network activity flag in step and tells its delegate about each request
// and about the end of the batch. Request callbacks reach it on the main
// thread, so its counting happens there.

#include <atomic>
#include <functional>
#include <memory>

#include "net/NetHTTPRequest.h"
#include "platform/core/OperationQueue.h"

namespace net {

class NetNetworkQueue;

// The queue never calls these hooks directly; it passes the delegate to whichever selectors are
// set.
class NetNetworkQueueDelegate : public NetHTTPRequestDelegate {
 public:
  virtual void requestDidFinish(NetHTTPRequest&) {}
  virtual void requestDidFail(NetHTTPRequest&) {}
  virtual void queueDidFinish(NetNetworkQueue&) {}
};

class NetNetworkQueue : public NetRequestQueueCallbacks, public std::enable_shared_from_this<NetNetworkQueue> {
 public:
  using RequestSelector = std::function<void(NetNetworkQueueDelegate&, NetHTTPRequest&)>;
  using QueueSelector = std::function<void(NetNetworkQueueDelegate&, NetNetworkQueue&)>;

  NetNetworkQueue();
  ~NetNetworkQueue() override;
  // Returns a shared-owned queue, which addOperation needs in order to give requests a non-empty
  // back link.
  static std::shared_ptr<NetNetworkQueue> queue();

  void setDelegate(std::weak_ptr<NetNetworkQueueDelegate> d) { delegate_ = std::move(d); }
  void setRequestDidFinishSelector(RequestSelector s) { requestDidFinishSelector_ = std::move(s); }
  void setRequestDidFailSelector(RequestSelector s) { requestDidFailSelector_ = std::move(s); }
  void setQueueDidFinishSelector(QueueSelector s) { queueDidFinishSelector_ = std::move(s); }
  void setUploadProgressDelegate(std::weak_ptr<NetProgressIndicator> p) { uploadProgressDelegate_ = std::move(p); }
  void setDownloadProgressDelegate(std::weak_ptr<NetProgressIndicator> p) { downloadProgressDelegate_ = std::move(p); }
  void setShouldCancelAllRequestsOnFailure(bool on) { shouldCancelAllRequestsOnFailure_ = on; }
  void setShowAccurateProgress(bool on) { showAccurateProgress_ = on; }
  bool showAccurateProgress() const { return showAccurateProgress_; }
  int requestsCount() const { return requestsCount_; }
  uint64_t downloadProgressBytes() const { return downloadProgressBytes_; }
  uint64_t downloadProgressTotalBytes() const { return downloadProgressTotalBytes_; }
  uint64_t uploadProgressBytes() const { return uploadProgressBytes_; }
  uint64_t uploadProgressTotalBytes() const { return uploadProgressTotalBytes_; }

  // Folds the request count into the totals when progress is not accurate, then resumes the queue;
  // each call folds the count in again.
  void go();
  // Throws "AttemptToAddInvalidRequest" for anything but a NetHTTPRequest.
  void addOperation(const std::shared_ptr<plat::Operation>& op);
  // Queues a request as HEAD with accurate progress; it is not counted in requestsCount_, so it
  // never raises the activity flag or triggers the end of the batch.
  void addHEADOperation(const std::shared_ptr<NetHTTPRequest>& request);
  void cancelAllOperations();
  // Also refreshes the activity indicator, which is on only while the queue runs with requests
  // counted.
  void setSuspended(bool suspended);
  bool isSuspended() const { return queue_.isSuspended(); }
  size_t operationCount() const { return queue_.operationCount(); }
  bool isNetworkActive() const;
  // The application's network activity indicator.
  static bool networkActivityIndicatorVisible();

  // From the requests (main thread).
  void requestDidFinish(NetHTTPRequest& r) override;
  void requestDidFail(NetHTTPRequest& r) override;
  void incrementDownloadSizeBy(int64_t bytes) override;
  void incrementUploadSizeBy(int64_t bytes) override;
  void incrementDownloadProgressBy(int64_t bytes) override;
  void incrementUploadProgressBy(int64_t bytes) override;
  void decrementUploadProgressBy(int64_t bytes) override;
  void setUploadBufferSize(uint64_t bytes) override;
  bool authenticationNeededForRequest(NetHTTPRequest& r) override;
  bool proxyAuthenticationNeededForRequest(NetHTTPRequest& r) override;

 private:
  void updateNetworkActivityIndicator();
  void requestDone(NetHTTPRequest& r, bool failed);

  plat::OperationQueue queue_{"NetNetworkQueue"};
  std::weak_ptr<NetNetworkQueueDelegate> delegate_;
  RequestSelector requestDidFinishSelector_, requestDidFailSelector_;
  QueueSelector queueDidFinishSelector_;
  std::weak_ptr<NetProgressIndicator> uploadProgressDelegate_, downloadProgressDelegate_;
  // Atomic progress counters; they grow only while the matching indicator is alive.
  std::atomic<uint64_t> uploadProgressBytes_{0}, uploadProgressTotalBytes_{0};
  std::atomic<uint64_t> downloadProgressBytes_{0}, downloadProgressTotalBytes_{0};
  // On by default, so the first failure cancels the rest of the batch.
  bool shouldCancelAllRequestsOnFailure_ = true;
  bool showAccurateProgress_ = false;
  // Requests added and not yet done; cleared by cancelAllOperations.
  int requestsCount_ = 0;
  // Whether begin() is outstanding on the shared activity indicator.
  bool active_ = false;
};

}  // namespace net
