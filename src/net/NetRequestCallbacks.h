#pragma once
// The interfaces a request reports to: its delegate, progress indicators and
// the queue that runs it. Every call arrives on the main thread. A request
// holds them weakly: one destroyed before a call is delivered is skipped.

#include <cstdint>

namespace net {

class NetHTTPRequest;

class NetHTTPRequestDelegate {
 public:
  virtual ~NetHTTPRequestDelegate() = default;
  // The default finish and fail selectors call these.
  virtual void requestFinished(NetHTTPRequest&) {}
  virtual void requestFailed(NetHTTPRequest&) {}
  // A server (or proxy) wants credentials. Return false when the delegate
  // does not answer such questions; return true and later call the
  // request's retryUsingSuppliedCredentials() or cancelAuthentication().
  virtual bool authenticationNeededForRequest(NetHTTPRequest&) { return false; }
  virtual bool proxyAuthenticationNeededForRequest(NetHTTPRequest&) { return false; }
};

class NetProgressIndicator {
 public:
  virtual ~NetProgressIndicator() = default;
  virtual void setProgress(double progress) = 0;
};

// What a queue of requests hears from each of them.
class NetRequestQueueCallbacks {
 public:
  virtual ~NetRequestQueueCallbacks() = default;
  virtual void requestDidFinish(NetHTTPRequest&) {}
  virtual void requestDidFail(NetHTTPRequest&) {}
  virtual void incrementDownloadSizeBy(int64_t) {}
  virtual void incrementUploadSizeBy(int64_t) {}
  virtual void incrementDownloadProgressBy(int64_t) {}
  virtual void incrementUploadProgressBy(int64_t) {}
  virtual void decrementUploadProgressBy(int64_t) {}
  virtual void setUploadBufferSize(uint64_t) {}
  virtual bool authenticationNeededForRequest(NetHTTPRequest&) { return false; }
  virtual bool proxyAuthenticationNeededForRequest(NetHTTPRequest&) { return false; }
};

}  // namespace net
