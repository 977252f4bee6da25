/*
 * Runs a batch of HTTP requests on an operation queue, counting them to drive the shared network
 * activity indicator and the delegate callbacks. Each added request raises requestsCount_, and its
 * finish or fail callback lowers it through requestDone; the call that brings the count to zero
 * announces the end of the batch. Upload and download totals and progress are summed across
 * requests and pushed to the indicators as a ratio. Requests hold a weak link back to the queue,
 * which is cleared when the queue is destroyed.
 */
#include "net/NetNetworkQueue.h"

#include "platform/core/Exception.h"
#include "platform/core/NetworkActivity.h"

namespace net {

NetNetworkQueue::NetNetworkQueue() {
  queue_.setMaxConcurrentOperationCount(4);
  // The queue starts suspended, so requests gather until go() or setSuspended(false).
  queue_.setSuspended(true);
}

NetNetworkQueue::~NetNetworkQueue() {
  // Detach the remaining requests so none calls back into a dead queue; an outstanding begin() is
  // balanced by end().
  for (auto& op : queue_.operations())
    if (auto r = std::dynamic_pointer_cast<NetHTTPRequest>(op)) r->setQueue({});
  if (active_) plat::NetworkActivity::shared().end();
}

std::shared_ptr<NetNetworkQueue> NetNetworkQueue::queue() { return std::make_shared<NetNetworkQueue>(); }

void NetNetworkQueue::go() {
  // Without accurate progress, each request adds one unit to the totals; for example, three
  // requests give a total of 3.
  if (!showAccurateProgress_) {
    if (!downloadProgressDelegate_.expired()) downloadProgressTotalBytes_ += uint64_t(requestsCount_);
    if (!uploadProgressDelegate_.expired()) uploadProgressTotalBytes_ += uint64_t(requestsCount_);
  }
  setSuspended(false);
}

void NetNetworkQueue::addOperation(const std::shared_ptr<plat::Operation>& op) {
  auto request = std::dynamic_pointer_cast<NetHTTPRequest>(op);
  if (!request)
    throw plat::Exception("AttemptToAddInvalidRequest",
                          "Attempted to add an object that was not an NetHTTPRequest to an NetNetworkQueue");
  ++requestsCount_;
  if (showAccurateProgress_) {
    // For a GET, a HEAD request is queued first and the GET waits on it; the GET keeps its
    // progress indicators instead of resetting them. The HEAD is not counted in requestsCount_.
    if (request->requestMethod() == "GET") {
      auto head = request->HEADRequest();
      addHEADOperation(head);
      request->setShouldResetProgressIndicators(false);
      request->addDependency(head);
    } else if (!uploadProgressDelegate_.expired()) {
      // Other methods add their body length to the upload total once buildPostBody succeeds.
      if (request->buildPostBody()) incrementUploadSizeBy(int64_t(request->postLength()));
    }
  }
  request->setShowAccurateProgress(showAccurateProgress_);
  request->setQueue(weak_from_this());
  queue_.addOperation(request);
  updateNetworkActivityIndicator();
}

void NetNetworkQueue::addHEADOperation(const std::shared_ptr<NetHTTPRequest>& request) {
  request->setRequestMethod("HEAD");
  request->setShowAccurateProgress(true);
  request->setQueue(weak_from_this());
  queue_.addOperation(request);
}

void NetNetworkQueue::cancelAllOperations() {
  // The counters go to zero before cancelling, so the cancelled requests' callbacks find nothing
  // to decrement.
  requestsCount_ = 0;
  uploadProgressBytes_ = uploadProgressTotalBytes_ = 0;
  downloadProgressBytes_ = downloadProgressTotalBytes_ = 0;
  queue_.cancelAllOperations();
  updateNetworkActivityIndicator();
}

void NetNetworkQueue::setSuspended(bool suspended) {
  queue_.setSuspended(suspended);
  updateNetworkActivityIndicator();
}

bool NetNetworkQueue::isNetworkActive() const { return requestsCount_ >= 1 && !queue_.isSuspended(); }

bool NetNetworkQueue::networkActivityIndicatorVisible() { return plat::NetworkActivity::shared().isIndicatorVisible(); }

void NetNetworkQueue::updateNetworkActivityIndicator() {
  bool active = isNetworkActive();
  // Only changes of state call begin() or end(), which keeps the two balanced.
  if (active == active_) return;
  active_ = active;
  if (active)
    plat::NetworkActivity::shared().begin();
  else
    plat::NetworkActivity::shared().end();
}

void NetNetworkQueue::requestDone(NetHTTPRequest& r, bool failed) {
  // Requests cancelled after a failure report in here with the count already
  // at zero: only the call that empties the queue announces its end.
  const bool wasCounted = requestsCount_ > 0;
  if (wasCounted) --requestsCount_;
  updateNetworkActivityIndicator();
  auto d = delegate_.lock();
  const RequestSelector& s = failed ? requestDidFailSelector_ : requestDidFinishSelector_;
  if (d && s) s(*d, r);
  // Take two requests where the first fails: the count goes from 2 to 1, cancelAllOperations sets
  // it to 0, and this call sees wasCounted and zero and reports the end; the second request
  // reports with the count at 0 and stays silent.
  if (failed && shouldCancelAllRequestsOnFailure_ && requestsCount_ > 0) cancelAllOperations();
  if (wasCounted && requestsCount_ == 0) {
    // The delegate is locked again so that a delegate set during the callbacks receives the
    // notice.
    auto d2 = delegate_.lock();
    if (d2 && queueDidFinishSelector_) queueDidFinishSelector_(*d2, *this);
  }
}

void NetNetworkQueue::requestDidFinish(NetHTTPRequest& r) { requestDone(r, false); }
void NetNetworkQueue::requestDidFail(NetHTTPRequest& r) { requestDone(r, true); }

void NetNetworkQueue::incrementDownloadSizeBy(int64_t bytes) {
  if (!downloadProgressDelegate_.expired()) downloadProgressTotalBytes_ += uint64_t(bytes);
  // A zero increment pushes the ratio against the new total.
  incrementDownloadProgressBy(0);
}

void NetNetworkQueue::incrementUploadSizeBy(int64_t bytes) {
  if (!uploadProgressDelegate_.expired()) uploadProgressTotalBytes_ += uint64_t(bytes);
  incrementUploadProgressBy(0);
}

void NetNetworkQueue::setUploadBufferSize(uint64_t bytes) {
  if (uploadProgressDelegate_.expired()) return;
  // The subtraction stops at zero: a total of 100 and bytes of 150 give 0.
  uploadProgressTotalBytes_ -= std::min<uint64_t>(bytes, uploadProgressTotalBytes_);
  incrementUploadProgressBy(0);
}

void NetNetworkQueue::incrementDownloadProgressBy(int64_t bytes) {
  // A zero total skips the update and so avoids dividing by zero.
  if (downloadProgressDelegate_.expired() || downloadProgressTotalBytes_ == 0) return;
  downloadProgressBytes_ += uint64_t(bytes);
  NetHTTPRequest::setProgress(double(downloadProgressBytes_) / double(downloadProgressTotalBytes_),
                              downloadProgressDelegate_);
}

void NetNetworkQueue::incrementUploadProgressBy(int64_t bytes) {
  if (uploadProgressDelegate_.expired() || uploadProgressTotalBytes_ == 0) return;
  uploadProgressBytes_ += uint64_t(bytes);
  NetHTTPRequest::setProgress(double(uploadProgressBytes_) / double(uploadProgressTotalBytes_), uploadProgressDelegate_);
}

void NetNetworkQueue::decrementUploadProgressBy(int64_t bytes) {
  if (uploadProgressDelegate_.expired() || uploadProgressTotalBytes_ == 0) return;
  // The progress is clamped at zero: progress of 10 and a decrement of 30 give 0.
  uploadProgressBytes_ -= std::min<uint64_t>(uint64_t(bytes), uploadProgressBytes_);
  NetHTTPRequest::setProgress(double(uploadProgressBytes_) / double(uploadProgressTotalBytes_), uploadProgressDelegate_);
}

bool NetNetworkQueue::authenticationNeededForRequest(NetHTTPRequest& r) {
  auto d = delegate_.lock();
  return d && d->authenticationNeededForRequest(r);
}

bool NetNetworkQueue::proxyAuthenticationNeededForRequest(NetHTTPRequest& r) {
  auto d = delegate_.lock();
  return d && d->proxyAuthenticationNeededForRequest(r);
}

}  // namespace net
