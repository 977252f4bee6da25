#pragma once
// One HTTP exchange, run as an operation on a request queue (the shared one
// runs 4 at a time). The worker thread drives the client engine in passes of
// at most 0.25 s: time-out check, redirects (the one policy of
// plat::UrlRedirectRule: at most 5; 301, 302 and 303 become a GET),
// progress, bandwidth metering, then one pump of the connection. Besides the
// time-out without progress, the whole exchange has a deadline on the clock
// of the request's run loop. Results go to the delegate, the progress
// indicators and the queue on that run loop (the main loop unless one is
// given), queue first, each at most once. Delegates, indicators and queues
// are held weakly and read when a call is delivered, so one that is cleared
// or destroyed in the meantime is not called.
//
// Locking: `cancelledLock` guards the request's state. The worker holds it
// only while it handles an event or checks its state, never while it waits
// (for the network, the bandwidth window or a credentials answer), so
// `cancel()` on the main thread returns at once.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/NetRequestCallbacks.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/Operation.h"
#include "platform/core/OperationQueue.h"
#include "platform/net/HttpAuthentication.h"
#include "platform/net/HttpClientStream.h"
#include "platform/net/HttpCookie.h"
#include "platform/net/HttpHeaders.h"
#include "platform/net/Url.h"

namespace plat {
class RunLoop;
}

namespace net {

inline constexpr const char* kNetHTTPRequestErrorDomain = "NetHTTPRequestErrorDomain";

enum class NetRequestErrorCode : long {
  ConnectionFailure = 1,
  RequestTimedOut = 2,
  AuthenticationNeeded = 3,
  RequestCancelled = 4,
  UnableToCreateRequest = 5,
  InternalErrorWhileBuildingRequest = 6,
  InternalErrorWhileApplyingCredentials = 7,
  FileManagement = 8,
  TooMuchRedirection = 9,
  Unhandled = 10,
  // The body ran past the request's largest download (`setMaxDownloadSize`).
  ResponseTooLarge = 11,
};

// What the header callback receives: the response head as it was when the
// headers were read (later redirects do not change it).
struct NetResponseHead {
  int statusCode = 0;
  std::string statusMessage;
  plat::HttpHeaders headers;
  uint64_t contentLength = 0;
};

// ISO Latin-1 and UTF-8, in the platform's string encoding numbering.
inline constexpr unsigned kStringEncodingUTF8 = 4;
inline constexpr unsigned kStringEncodingISOLatin1 = 5;

class NetHTTPRequest : public plat::Operation {
 public:
  using Selector = std::function<void(NetHTTPRequestDelegate&, NetHTTPRequest&)>;
  using HeadSelector = std::function<void(NetHTTPRequestDelegate&, NetHTTPRequest&, const NetResponseHead&)>;

  // Results are delivered on `loop` (null: the main loop).
  explicit NetHTTPRequest(std::optional<plat::Url> url, plat::RunLoop* loop = nullptr);
  ~NetHTTPRequest() override;
  static std::shared_ptr<NetHTTPRequest> requestWithURL(std::optional<plat::Url> url, plat::RunLoop* loop = nullptr);
  static std::shared_ptr<NetHTTPRequest> requestWithURL(const std::string& url, plat::RunLoop* loop = nullptr);

  // The process-wide queue: 4 requests at a time.
  static plat::OperationQueue& sharedRequestQueue();

  // Target and callbacks. Setters take cancelledLock.
  std::optional<plat::Url> url() const;
  void setURL(std::optional<plat::Url> url);
  std::string requestMethod() const;
  void setRequestMethod(const std::string& method);
  void setDelegate(std::weak_ptr<NetHTTPRequestDelegate> delegate);
  std::shared_ptr<NetHTTPRequestDelegate> delegate() const;
  void setQueue(std::weak_ptr<NetRequestQueueCallbacks> queue);
  void setDidFinishSelector(Selector s);
  void setDidFailSelector(Selector s);
  void setDidHeadSelector(HeadSelector s);
  void setUploadProgressDelegate(std::weak_ptr<NetProgressIndicator> d);
  void setDownloadProgressDelegate(std::weak_ptr<NetProgressIndicator> d);
  plat::Dictionary userInfo() const;
  void setUserInfo(plat::Dictionary info);
  // The clock of time-outs and activity: real time by default, so a virtual
  // main-loop clock that jumps (headless scripts) never times a request out.
  void setClock(std::shared_ptr<plat::Clock> clock);

  // Request.
  void addRequestHeader(const std::string& name, const std::string& value);
  plat::HttpHeaders requestHeaders() const;
  void setRequestCookies(std::vector<plat::HttpCookie> cookies);
  std::vector<plat::HttpCookie> requestCookies() const;
  void setUseHTTPVersionOne(bool on);
  void setTimeOutSeconds(double seconds);
  double timeOutSeconds() const;
  // The whole exchange's limit, progress or not: seconds from the moment a
  // worker takes the request until its end, on the clock of the run loop
  // its results go to (0: none). A request that reaches it fails as timed
  // out. Every request has the program's limit for an exchange
  // (`plat::kUrlExchangeDeadline`) unless told otherwise, so a server that
  // trickles a byte now and then cannot hold it for ever.
  void setDeadline(double seconds);
  double deadline() const;

  // Options (see the defaults in the constructor).
  void setShouldRedirect(bool on);
  void setAllowCompressedResponse(bool on);
  void setShouldCompressRequestBody(bool on);
  void setUseCookiePersistance(bool on);
  void setUseSessionPersistance(bool on);
  void setUseKeychainPersistance(bool on);
  void setValidatesSecureCertificate(bool on);
  void setShouldPresentCredentialsBeforeChallenge(bool on);
  void setShouldPresentAuthenticationDialog(bool on);
  void setShouldPresentProxyAuthenticationDialog(bool on);
  void setShowAccurateProgress(bool on);
  bool showAccurateProgress() const;
  void setShouldResetProgressIndicators(bool on);
  void setAllowResumeForFileDownloads(bool on);
  void setDefaultResponseEncoding(unsigned encoding);
  // PEM trust anchors in place of the system's (tests, private servers).
  void setTrustedCertificatesFile(const std::string& path);
  // Name resolution in place of the system's (tests stall it here).
  void setHostResolver(plat::HostResolver resolver);

  // Authentication and proxies.
  void setUsername(const std::string& v);
  void setPassword(const std::string& v);
  void setDomain(const std::string& v);
  // The proxy login as a URL's user info writes it: percent-encoded
  // ("p%40ss" for "p@ss"), decoded where the engine answers the proxy.
  void setProxyUsername(const std::string& v);
  void setProxyPassword(const std::string& v);
  void setProxyDomain(const std::string& v);
  void setProxyHost(const std::string& host);
  void setProxyPort(int port);
  void setPACurl(std::optional<plat::Url> url);
  std::string authenticationRealm() const;
  std::string authenticationScheme() const;
  int authenticationRetryCount() const;
  void addBasicAuthenticationHeaderWithUsername(const std::string& user, const std::string& password);
  // Answers to authenticationNeededForRequest (main thread).
  void retryUsingSuppliedCredentials();
  void cancelAuthentication();
  static void clearSession();

  // Body.
  void setShouldStreamPostDataFromDisk(bool on);
  void appendPostData(const std::vector<uint8_t>& data);
  void appendPostData(const std::string& data);
  bool appendPostDataFromFile(const std::string& path);
  void setPostBody(std::vector<uint8_t> body);
  void setPostBodyFilePath(const std::string& path);
  uint64_t postLength() const;
  // Builds the body once (gzip when asked); false with the error recorded.
  bool buildPostBody();
  static std::string mimeTypeForFileAtPath(const std::string& path);

  // Download.
  void setDownloadDestinationPath(const std::string& path);
  std::string downloadDestinationPath() const;
  void setTemporaryFileDownloadPath(const std::string& path);
  std::string temporaryFileDownloadPath() const;
  // Where a gzip body is inflated before it is renamed to the destination:
  // a fresh name in tmp/ unless given (tests plant a file there). The file
  // is made, never opened: a file already there fails the request.
  void setInflatingFilePath(const std::string& path);
  // The largest body the request takes, in bytes (0: no limit), counted as
  // the bytes arrive and again as a gzip-encoded body is inflated. A
  // Content-Length above it fails the request before the body is read; a
  // body that runs past it, as it arrives or as it is inflated into its
  // file, stops there. Either way the request fails with `ResponseTooLarge`
  // and leaves no file behind. A body in memory that would inflate past it
  // has no `responseData`.
  void setMaxDownloadSize(uint64_t bytes);
  uint64_t maxDownloadSize() const;

  // Response (read on the main thread in the callbacks).
  std::optional<plat::HttpHeaders> responseHeaders() const;
  int responseStatusCode() const;
  std::string responseStatusMessage() const;
  std::vector<plat::HttpCookie> responseCookies() const;
  unsigned responseEncoding() const;
  uint64_t contentLength() const;
  uint64_t partialDownloadSize() const;
  uint64_t totalBytesRead() const;
  uint64_t totalBytesSent() const;
  std::vector<uint8_t> rawResponseData() const;
  // The body, inflated when gzip-encoded; nothing without data, when the
  // inflate fails or when it would pass the largest download.
  std::optional<std::vector<uint8_t>> responseData() const;
  std::optional<std::string> responseString() const;
  std::optional<plat::Error> error() const;
  int redirectCount() const;
  bool isResponseCompressed() const;

  // Life cycle.
  void startAsynchronous();
  bool isFinished() const { return complete_.load(); }
  void cancel() override;
  // A HEAD request for the same URL whose results go to this one.
  std::shared_ptr<NetHTTPRequest> HEADRequest();
  std::shared_ptr<NetHTTPRequest> mainRequest() const { return mainRequest_; }

  // Progress helper: sends `progress` to the indicator on `loop`'s thread
  // (null: the main loop's).
  static void setProgress(double progress, const std::weak_ptr<NetProgressIndicator>& indicator,
                          plat::RunLoop* loop = nullptr);

  // Gzip helpers (zlib).
  // Nothing when the data is damaged or inflates past `maxSize` bytes (0: no limit).
  static std::optional<std::vector<uint8_t>> uncompressZippedData(const std::vector<uint8_t>& data,
                                                                 uint64_t maxSize = 0);
  static int uncompressZippedDataFromFile(const std::string& source, const std::string& destination);
  static std::optional<std::vector<uint8_t>> compressData(const std::vector<uint8_t>& data);
  static int compressDataFromFile(const std::string& source, const std::string& destination);

  static std::optional<std::string> defaultUserAgentString();
  static std::vector<plat::HttpCookie> sessionCookies();
  static void setSessionCookies(std::vector<plat::HttpCookie> cookies);
  static void addSessionCookie(const plat::HttpCookie& cookie);

 protected:
  void main() override;

 private:
  struct Impl;
  enum class LoadResult { Done, Redirect };
  using Lock = std::unique_lock<std::recursive_mutex>;

  void run();
  bool prepareMessage();
  LoadResult loadRequest();
  bool startRequest();
  void buildRequestHeaders();
  void applyAuthorizationHeader();
  void handleEvent(plat::HttpClientStream::Event e);
  void handleHeaders();
  void handleBytesAvailable();
  void handleStreamComplete();
  void finishCompletion();
  void handleStreamError();
  bool readResponseHeadersReturningAuthenticationFailure();
  // Releases the connection and partial results; a redirect keeps the body.
  void cancelLoad(bool keepPostBody = false);
  void failWithError(const plat::Error& e);
  void requestFinished();
  void updateProgressIndicators();
  void resetDownloadProgress(uint64_t expected);
  void resetUploadProgress(uint64_t expected);
  // 0, or the error number of the open or write that failed.
  int writeDownloadBytes(const uint8_t* data, size_t n);
  // Whether `bytes` more of the body would pass the largest download.
  bool passesMaxDownloadSize(uint64_t bytes) const;
  void failResponseTooLarge();
  void removeTemporaryDownloadFile();
  void removePostDataFile();
  bool setupPostBody();
  std::shared_ptr<plat::HttpBodySource> makeBodyStream();
  // Authentication (worker thread, lock not held while waiting).
  // The origin's challenges only: the engine answers its proxy's.
  void attemptToApplyCredentialsAndResume();
  bool askDelegateForCredentials();
  std::optional<plat::HttpCredentials> findCredentials();
  bool applyCredentials(const plat::HttpCredentials& c);
  bool reloadWithCredentials(const plat::HttpCredentials& c);
  void storeSessionCredentials(const plat::HttpCredentials& c);
  std::optional<plat::HttpCredentials> findSessionCredentials();
  void removeSessionCredentials(const plat::HttpCredentials& c);
  // The proxy settings of this hop's stream: the caller's proxy, if any,
  // and its proxy login keyed to the proxy it belongs to.
  void settleProxy(plat::HttpStreamOptions& options);
  double now() const;
  void deliver(std::function<void()> fn);
  // Loop thread: the deadline's timer, started when the worker takes the
  // request and stopped when the worker is done with it.
  void startDeadline();
  void endDeadline();
  void expire();
  // Wakes the worker wherever it waits (the connection, a credentials
  // question) so it sees the request has ended. Under cancelledLock.
  void wakeWorker();

  mutable std::recursive_mutex cancelledLock_;
  std::unique_ptr<Impl> d_;
  std::atomic<bool> complete_{false};
  std::shared_ptr<NetHTTPRequest> mainRequest_;
};

}  // namespace net
