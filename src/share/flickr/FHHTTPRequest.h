#pragma once
// One HTTP exchange at a time for the Flickr client, over the platform's
// URL connection: a body from memory or streamed from a source of known
// size, redirects followed, TLS verified, proxies from the environment.
// Two repeating 1 s watchdogs on the caller's run loop fail an exchange
// that makes no progress for `timeoutInterval`: the upload watchdog from the
// start to the first response bytes (so it also covers the wait for the
// answer), the download watchdog from then to the end. Progress is measured
// on the watchdog clock, real time unless a test sets another; the engine's
// own inactivity limit, a second later, backs it up on loops whose clock
// does not move.
//
// Everything runs on the run loop given at construction (the main loop by
// default); nothing is locked. The delegate is held weakly. A buffered
// response is bounded by `maxResponseSize`; the exchange as a whole by the
// request's deadline (`plat::kUrlExchangeDeadline`, on the loop's clock),
// which fails it as a time-out.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/net/HttpBodySource.h"
#include "platform/net/HttpClientStream.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/UrlConnection.h"
#include "platform/net/UrlReplyCollector.h"
#include "platform/net/UrlResponse.h"
#include "platform/net/Url.h"
#include "share/flickr/FHHTTPRequestDelegate.h"

namespace plat {
class RunLoop;
class Timer;
}  // namespace plat

namespace share::flickr {

inline constexpr const char* kFHHTTPRequestConnectionLostError = "HTTP request connection lost";
inline constexpr const char* kFHHTTPRequestTimeoutError = "HTTP request timeout";
inline constexpr const char* kFHHTTPRequestResponseTooLargeError = "HTTP response too large";
// The server sent the request on to another origin, where it does not go
// (see plat::UrlRedirectRule).
inline constexpr const char* kFHHTTPRequestRedirectedAwayError = "HTTP request redirected to another origin";

class FHHTTPRequest {
 public:
  // Stands for "no size given": the largest 64-bit value.
  static constexpr uint64_t kUnknownSize = UINT64_MAX;
  using BodyStream = std::function<std::shared_ptr<plat::HttpBodySource>()>;

  explicit FHHTTPRequest(plat::RunLoop* loop = nullptr);
  ~FHHTTPRequest();
  FHHTTPRequest(const FHHTTPRequest&) = delete;
  FHHTTPRequest& operator=(const FHHTTPRequest&) = delete;

  // Starts an exchange with the body in memory (empty: none). False when it
  // cannot start (no URL, already running, a bad method or URL).
  [[nodiscard]] bool performMethod(const std::string& method, const std::optional<plat::Url>& url, const std::string& data = {});
  // Starts an exchange whose body is read from the stream (made afresh for
  // each redirect). A size of 0, 4294967295 or `kUnknownSize` counts as
  // absent: no "Content-Length" is sent and the body goes chunked. A stream
  // that ends before the given size or fails to read fails the exchange
  // rather than sending a short body.
  [[nodiscard]] bool performMethod(const std::string& method, const std::optional<plat::Url>& url, BodyStream stream,
                                   uint64_t knownContentSize);

  void cancel();
  void cancelWithoutDelegateMessage();
  std::string getReceivedDataAndDetachFromRequest();

  bool isRunning() const;
  std::weak_ptr<FHHTTPRequestDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<FHHTTPRequestDelegate> delegate) { delegate_ = std::move(delegate); }
  double timeoutInterval() const { return timeoutInterval_; }
  void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
  const std::string& userAgent() const { return userAgent_; }
  void setUserAgent(const std::string& agent) { userAgent_ = agent; }
  const std::string& contentType() const { return contentType_; }
  void setContentType(const std::string& type) { contentType_ = type; }
  const std::map<std::string, std::string>& requestHeader() const { return requestHeader_; }
  void setRequestHeader(const std::map<std::string, std::string>& header) { requestHeader_ = header; }
  const std::string& sessionInfo() const { return sessionInfo_; }
  void setSessionInfo(const std::string& info) { sessionInfo_ = info; }
  size_t readBufferSize() const { return readBufferSize_; }
  void setReadBufferSize(size_t size);
  bool shouldWaitUntilDone() const { return shouldWaitUntilDone_; }
  void setShouldWaitUntilDone(bool wait) { shouldWaitUntilDone_ = wait; }
  size_t maxResponseSize() const { return maxResponseSize_; }
  void setMaxResponseSize(size_t size) { maxResponseSize_ = size; }

  // The engine's error behind the last failure (a refused connection, a
  // broken reply, one past `maxResponseSize`); none after a watchdog's
  // time-out. The delegate's error text stays one of the texts above.
  const std::optional<plat::Error>& engineError() const { return engineError_; }

  const std::string& receivedData() const { return reply_.body().data(); }
  const std::string& receivedContentType() const { return receivedContentType_; }
  uint64_t expectedDataLength() const { return expectedDataLength_; }

  // The clock progress is measured on (real time by default).
  void setClock(std::shared_ptr<plat::Clock> clock) { clock_ = std::move(clock); }
  // Engine options (trust anchors in tests); unless they name a proxy, the
  // engine chooses one from the environment for each hop.
  void setStreamOptions(plat::HttpStreamOptions options) { streamOptions_ = std::move(options); }

 private:
  class Link;
  friend class Link;

  bool start(const std::string& method, const std::optional<plat::Url>& url, const std::string* data, BodyStream stream,
             uint64_t knownContentSize);
  void waitUntilDone();
  // Events from the connection, on the loop.
  void bodyBytesWritten(uint64_t total);
  void responseReceived(plat::UrlConnection& connection, const plat::UrlResponse& response);
  void bytesAvailable(const std::string& bytes);
  void endEncountered();
  void errorOccurred(const plat::Error& error);
  // The response-start steps; false when the delegate ended the exchange.
  bool startResponse();
  void handleRequestMessageBodyTrackerTick(plat::Timer& timer);
  void handleReceivedDataTrackerTick(plat::Timer& timer);
  void handleTimeout();
  void fail(const std::string& error);
  void cleanUp();
  std::shared_ptr<plat::Timer> startWatchdog(void (FHHTTPRequest::*tick)(plat::Timer&));
  double now() const { return clock_->now(); }

  plat::RunLoop& loop_;
  std::shared_ptr<plat::Clock> clock_;
  plat::HttpStreamOptions streamOptions_;
  std::weak_ptr<FHHTTPRequestDelegate> delegate_;
  double timeoutInterval_ = 10.0;
  std::string userAgent_, contentType_;
  std::map<std::string, std::string> requestHeader_;
  plat::UrlReplyCollector reply_;
  std::string receivedContentType_;
  std::optional<plat::Error> engineError_;
  std::string sessionInfo_;
  bool shouldWaitUntilDone_ = false;
  size_t maxResponseSize_ = plat::UrlConnection::kDefaultReplyLimit;
  size_t readBufferSize_ = 16384;

  // The running exchange.
  std::shared_ptr<plat::UrlConnection> connection_;
  std::shared_ptr<Link> link_;
  uint64_t exchange_ = 0;
  std::shared_ptr<plat::Timer> receivedDataTracker_, requestMessageBodyTracker_;
  double lastReceivedDataUpdateTime_ = 0, lastSentDataUpdateTime_ = 0;
  uint64_t lastReceivedBytes_ = 0, lastSentBytes_ = 0;
  uint64_t writtenBytes_ = 0;  // as the engine last reported
  double writtenTime_ = 0;
  uint64_t requestMessageBodySize_ = 0;
  uint64_t expectedDataLength_ = kUnknownSize;
  // The response head, kept until the first bytes or the end start the response.
  unsigned statusCode_ = 0;
  plat::Url responseUrl_;
  plat::HttpHeaders responseHeader_;
  bool haveResponse_ = false;
  // Lets a callback find out whether the delegate destroyed this request.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace share::flickr
