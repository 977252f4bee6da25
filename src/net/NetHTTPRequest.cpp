// Life cycle of a request: the worker's loop, cancellation, the single
// delivery of finish or fail, and progress. Response handling, credentials
// and bodies live in the other NetHTTPRequest*.cpp files.
#include "net/NetHTTPRequest.h"

#include <unistd.h>

#include "net/NetBandwidthThrottle.h"
#include "net/detail/NetHTTPRequestImpl.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/PendingWork.h"
#include "platform/core/RunLoop.h"
#include "platform/net/UrlRedirectRule.h"
#include "platform/net/UrlRequest.h"

namespace net {

using Code = NetRequestErrorCode;

plat::Error netRequestError(NetRequestErrorCode code, const std::string& description,
                            std::shared_ptr<const plat::Error> underlying) {
  return plat::Error(kNetHTTPRequestErrorDomain, static_cast<long>(code),
                     {{plat::kLocalizedDescriptionKey, description}}, std::move(underlying));
}

NetHTTPRequest::NetHTTPRequest(std::optional<plat::Url> url, plat::RunLoop* loop) : d_(std::make_unique<Impl>()) {
  d_->url = std::move(url);
  d_->loop = loop ? loop : &plat::RunLoop::main();
  d_->clock = plat::SystemClock::shared();
  d_->deadline = plat::kUrlExchangeDeadline;
  d_->didFinish = [](NetHTTPRequestDelegate& d, NetHTTPRequest& r) { d.requestFinished(r); };
  d_->didFail = [](NetHTTPRequestDelegate& d, NetHTTPRequest& r) { d.requestFailed(r); };
}

// Takes cancelledLock_ before tearing down, so a worker handling an event cannot run at the same
// time. cancelLoad then closes the connection, the download file and any post-data file, and the
// post-body write stream is closed after it.
NetHTTPRequest::~NetHTTPRequest() {
  Lock lock(cancelledLock_);
  cancelLoad();
  if (d_->postBodyWriteStream) std::fclose(d_->postBodyWriteStream);
}

// Requests must be owned by a shared_ptr. startAsynchronous, failWithError, requestFinished,
// startDeadline and HEADRequest all call shared_from_this.
std::shared_ptr<NetHTTPRequest> NetHTTPRequest::requestWithURL(std::optional<plat::Url> url, plat::RunLoop* loop) {
  return std::make_shared<NetHTTPRequest>(std::move(url), loop);
}

// If Url::parse yields no URL, the request is still made, and prepareMessage later fails it with
// UnableToCreateRequest.
std::shared_ptr<NetHTTPRequest> NetHTTPRequest::requestWithURL(const std::string& url, plat::RunLoop* loop) {
  return requestWithURL(plat::Url::parse(url), loop);
}

// Built once, on first use; a function-local static initialises thread-safely. The queue is
// allocated with new and is never deleted here.
plat::OperationQueue& NetHTTPRequest::sharedRequestQueue() {
  static auto& queue = *[] {
    auto* q = new plat::OperationQueue("NetHTTPRequest");
    q->setMaxConcurrentOperationCount(4);
    return q;
  }();
  return queue;
}

// The activity time-out in loadRequest reads this clock (the system clock unless setClock changes
// it). The deadline instead runs on a timer of the request's run loop.
double NetHTTPRequest::now() const { return d_->clock->now(); }

// ---- accessors -------------------------------------------------------------

#define NET_LOCKED Lock lock(cancelledLock_)

// Each accessor takes cancelledLock_, so the main thread and the worker never touch Impl at the
// same time. Getters return copies, made under the lock.
std::optional<plat::Url> NetHTTPRequest::url() const { NET_LOCKED; return d_->url; }
void NetHTTPRequest::setURL(std::optional<plat::Url> url) { NET_LOCKED; d_->url = std::move(url); }
std::string NetHTTPRequest::requestMethod() const { NET_LOCKED; return d_->method; }
void NetHTTPRequest::setRequestMethod(const std::string& m) { NET_LOCKED; d_->method = m; }
// Held weakly: once the delegate is destroyed, delegate() returns null and no callback reaches it.
void NetHTTPRequest::setDelegate(std::weak_ptr<NetHTTPRequestDelegate> d) { NET_LOCKED; d_->delegate = std::move(d); }
std::shared_ptr<NetHTTPRequestDelegate> NetHTTPRequest::delegate() const { NET_LOCKED; return d_->delegate.lock(); }
void NetHTTPRequest::setQueue(std::weak_ptr<NetRequestQueueCallbacks> q) { NET_LOCKED; d_->queue = std::move(q); }
void NetHTTPRequest::setDidFinishSelector(Selector s) { NET_LOCKED; d_->didFinish = std::move(s); }
void NetHTTPRequest::setDidFailSelector(Selector s) { NET_LOCKED; d_->didFail = std::move(s); }
void NetHTTPRequest::setDidHeadSelector(HeadSelector s) { NET_LOCKED; d_->didHead = std::move(s); }
void NetHTTPRequest::setUploadProgressDelegate(std::weak_ptr<NetProgressIndicator> p) { NET_LOCKED; d_->uploadProgress = std::move(p); }
void NetHTTPRequest::setDownloadProgressDelegate(std::weak_ptr<NetProgressIndicator> p) { NET_LOCKED; d_->downloadProgress = std::move(p); }
plat::Dictionary NetHTTPRequest::userInfo() const { NET_LOCKED; return d_->userInfo; }
void NetHTTPRequest::setUserInfo(plat::Dictionary info) { NET_LOCKED; d_->userInfo = std::move(info); }
void NetHTTPRequest::setClock(std::shared_ptr<plat::Clock> clock) { NET_LOCKED; d_->clock = std::move(clock); }
void NetHTTPRequest::addRequestHeader(const std::string& n, const std::string& v) { NET_LOCKED; d_->requestHeaders.set(n, v); }
plat::HttpHeaders NetHTTPRequest::requestHeaders() const { NET_LOCKED; return d_->requestHeaders; }
void NetHTTPRequest::setRequestCookies(std::vector<plat::HttpCookie> c) { NET_LOCKED; d_->requestCookies = std::move(c); }
std::vector<plat::HttpCookie> NetHTTPRequest::requestCookies() const { NET_LOCKED; return d_->requestCookies; }
void NetHTTPRequest::setUseHTTPVersionOne(bool on) { NET_LOCKED; d_->useHTTPVersionOne = on; }
void NetHTTPRequest::setTimeOutSeconds(double s) { NET_LOCKED; d_->timeOutSeconds = s; }
double NetHTTPRequest::timeOutSeconds() const { NET_LOCKED; return d_->timeOutSeconds; }
void NetHTTPRequest::setDeadline(double s) { NET_LOCKED; d_->deadline = s; }
double NetHTTPRequest::deadline() const { NET_LOCKED; return d_->deadline; }
void NetHTTPRequest::setShouldRedirect(bool on) { NET_LOCKED; d_->shouldRedirect = on; }
void NetHTTPRequest::setAllowCompressedResponse(bool on) { NET_LOCKED; d_->allowCompressedResponse = on; }
void NetHTTPRequest::setShouldCompressRequestBody(bool on) { NET_LOCKED; d_->shouldCompressRequestBody = on; }
void NetHTTPRequest::setUseCookiePersistance(bool on) { NET_LOCKED; d_->useCookiePersistance = on; }
void NetHTTPRequest::setUseSessionPersistance(bool on) { NET_LOCKED; d_->useSessionPersistance = on; }
void NetHTTPRequest::setUseKeychainPersistance(bool on) { NET_LOCKED; d_->useKeychainPersistance = on; }
void NetHTTPRequest::setValidatesSecureCertificate(bool on) { NET_LOCKED; d_->validatesSecureCertificate = on; }
void NetHTTPRequest::setShouldPresentCredentialsBeforeChallenge(bool on) { NET_LOCKED; d_->shouldPresentCredentialsBeforeChallenge = on; }
void NetHTTPRequest::setShouldPresentAuthenticationDialog(bool on) { NET_LOCKED; d_->shouldPresentAuthenticationDialog = on; }
void NetHTTPRequest::setShouldPresentProxyAuthenticationDialog(bool on) { NET_LOCKED; d_->shouldPresentProxyAuthenticationDialog = on; }
void NetHTTPRequest::setShowAccurateProgress(bool on) { NET_LOCKED; d_->showAccurateProgress = on; }
bool NetHTTPRequest::showAccurateProgress() const { NET_LOCKED; return d_->showAccurateProgress; }
void NetHTTPRequest::setShouldResetProgressIndicators(bool on) { NET_LOCKED; d_->shouldResetProgressIndicators = on; }
void NetHTTPRequest::setAllowResumeForFileDownloads(bool on) { NET_LOCKED; d_->allowResumeForFileDownloads = on; }
void NetHTTPRequest::setDefaultResponseEncoding(unsigned e) { NET_LOCKED; d_->defaultResponseEncoding = e; }
void NetHTTPRequest::setTrustedCertificatesFile(const std::string& p) { NET_LOCKED; d_->trustedCertificatesFile = p; }
void NetHTTPRequest::setHostResolver(plat::HostResolver r) { NET_LOCKED; d_->hostResolver = std::move(r); }
void NetHTTPRequest::setUsername(const std::string& v) { NET_LOCKED; d_->username = v; }
void NetHTTPRequest::setPassword(const std::string& v) { NET_LOCKED; d_->password = v; }
void NetHTTPRequest::setDomain(const std::string& v) { NET_LOCKED; d_->domain = v; }
void NetHTTPRequest::setProxyUsername(const std::string& v) { NET_LOCKED; d_->proxyUsername = v; }
void NetHTTPRequest::setProxyPassword(const std::string& v) { NET_LOCKED; d_->proxyPassword = v; }
void NetHTTPRequest::setProxyDomain(const std::string& v) { NET_LOCKED; d_->proxyDomain = v; }
void NetHTTPRequest::setProxyHost(const std::string& h) { NET_LOCKED; d_->proxyHost = h; }
void NetHTTPRequest::setProxyPort(int p) { NET_LOCKED; d_->proxyPort = p; }
void NetHTTPRequest::setPACurl(std::optional<plat::Url> u) { NET_LOCKED; d_->PACurl = std::move(u); }
std::string NetHTTPRequest::authenticationRealm() const { NET_LOCKED; return d_->authenticationRealm; }
std::string NetHTTPRequest::authenticationScheme() const { NET_LOCKED; return d_->authenticationScheme; }
int NetHTTPRequest::authenticationRetryCount() const { NET_LOCKED; return d_->authenticationRetryCount; }
void NetHTTPRequest::setShouldStreamPostDataFromDisk(bool on) { NET_LOCKED; d_->shouldStreamPostDataFromDisk = on; }
uint64_t NetHTTPRequest::postLength() const { NET_LOCKED; return d_->postLength; }
void NetHTTPRequest::setDownloadDestinationPath(const std::string& p) { NET_LOCKED; d_->downloadDestinationPath = p; }
std::string NetHTTPRequest::downloadDestinationPath() const { NET_LOCKED; return d_->downloadDestinationPath; }
void NetHTTPRequest::setTemporaryFileDownloadPath(const std::string& p) { NET_LOCKED; d_->temporaryFileDownloadPath = p; }
std::string NetHTTPRequest::temporaryFileDownloadPath() const { NET_LOCKED; return d_->temporaryFileDownloadPath; }
void NetHTTPRequest::setInflatingFilePath(const std::string& p) { NET_LOCKED; d_->inflatingFilePath = p; }
void NetHTTPRequest::setMaxDownloadSize(uint64_t bytes) { NET_LOCKED; d_->maxDownloadSize = bytes; }
uint64_t NetHTTPRequest::maxDownloadSize() const { NET_LOCKED; return d_->maxDownloadSize; }
std::optional<plat::HttpHeaders> NetHTTPRequest::responseHeaders() const { NET_LOCKED; return d_->responseHeaders; }
int NetHTTPRequest::responseStatusCode() const { NET_LOCKED; return d_->responseStatusCode; }
std::string NetHTTPRequest::responseStatusMessage() const { NET_LOCKED; return d_->responseStatusMessage; }
std::vector<plat::HttpCookie> NetHTTPRequest::responseCookies() const { NET_LOCKED; return d_->responseCookies; }
unsigned NetHTTPRequest::responseEncoding() const { NET_LOCKED; return d_->responseEncoding; }
uint64_t NetHTTPRequest::contentLength() const { NET_LOCKED; return d_->contentLength; }
uint64_t NetHTTPRequest::partialDownloadSize() const { NET_LOCKED; return d_->partialDownloadSize; }
uint64_t NetHTTPRequest::totalBytesRead() const { NET_LOCKED; return d_->totalBytesRead; }
uint64_t NetHTTPRequest::totalBytesSent() const { NET_LOCKED; return d_->totalBytesSent; }
std::vector<uint8_t> NetHTTPRequest::rawResponseData() const { NET_LOCKED; return d_->rawResponseData; }
std::optional<plat::Error> NetHTTPRequest::error() const { NET_LOCKED; return d_->error; }
int NetHTTPRequest::redirectCount() const { NET_LOCKED; return d_->redirectCount; }

#undef NET_LOCKED

// ---- delivery --------------------------------------------------------------

void NetHTTPRequest::deliver(std::function<void()> fn) {
  // On the loop's own thread fn runs at once, possibly while the caller still holds
  // cancelledLock_. The mutex is recursive, so the lambdas may lock it again. From any other
  // thread fn is posted and runs later on the loop.
  plat::RunLoop& loop = *d_->loop;
  if (loop.isCurrentThread())
    fn();
  else
    loop.post(std::move(fn));
}

// The indicator is captured weakly and locked again when fn runs, so an indicator destroyed in the
// meantime is skipped. For example, 0.5 set from the worker reaches a live indicator later on the
// main loop.
void NetHTTPRequest::setProgress(double progress, const std::weak_ptr<NetProgressIndicator>& indicator,
                                 plat::RunLoop* loop) {
  if (indicator.expired()) return;
  auto fn = [indicator, progress] {
    if (auto i = indicator.lock()) i->setProgress(progress);
  };
  plat::RunLoop& target = loop ? *loop : plat::RunLoop::main();
  if (target.isCurrentThread())
    fn();
  else
    target.post(fn);
}

// complete_ is set before the checks, so even an ignored failure stops the worker's loop. Only the
// first failure is recorded. cancel() relies on calling this before Operation::cancel, because a
// request already marked cancelled records nothing here.
void NetHTTPRequest::failWithError(const plat::Error& e) {
  Lock lock(cancelledLock_);
  complete_ = true;
  if (isCancelled() || d_->error || d_->callbackDelivered) return;
  auto self = std::static_pointer_cast<NetHTTPRequest>(shared_from_this());
  // A HEAD request reports through its main request. The error is copied there only if that
  // request has none yet, and the queue hears requestDidFail with the main request as its
  // argument. No delegate is called from this branch.
  if (mainRequest_) {
    auto target = mainRequest_;
    {
      // The HEAD request's lock is still held while the main request's lock is taken.
      Lock mainLock(target->cancelledLock_);
      if (!target->d_->error) target->d_->error = e;
    }
    std::weak_ptr<NetRequestQueueCallbacks> queue = d_->queue;
    deliver([self, target, queue] {
      self->endDeadline();
      if (auto q = queue.lock()) q->requestDidFail(*target);
    });
    return;
  }
  // Both flags are set under the lock before anything is posted. A racing requestFinished or
  // failWithError then sees them and backs out, so exactly one of finish or fail is delivered.
  d_->error = e;
  d_->callbackDelivered = true;
  // The queue is told first; delegate and selector are read at delivery.
  deliver([self] {
    // Stopping the timer first means expire cannot run after the failure has been delivered.
    self->endDeadline();
    // The queue pointer is read under the lock but called without it. The worker is therefore not
    // blocked while the queue's callback runs.
    std::shared_ptr<NetRequestQueueCallbacks> q;
    {
      Lock l(self->cancelledLock_);
      q = self->d_->queue.lock();
    }
    if (q) q->requestDidFail(*self);
    std::shared_ptr<NetHTTPRequestDelegate> d;
    Selector s;
    {
      Lock l(self->cancelledLock_);
      d = self->d_->delegate.lock();
      s = self->d_->didFail;
    }
    // Nothing is called if the delegate is gone or the selector was set to an empty function.
    if (d && s) s(*d, *self);
  });
}

// Unlike failWithError, this does not check isCancelled. A recorded error or an earlier delivery
// is enough to suppress the finish.
void NetHTTPRequest::requestFinished() {
  Lock lock(cancelledLock_);
  if (d_->error || d_->callbackDelivered) return;
  auto self = std::static_pointer_cast<NetHTTPRequest>(shared_from_this());
  if (mainRequest_) {
    // A HEAD request reports through its main request; its own deadline ends here.
    deliver([self] { self->endDeadline(); });
    return;
  }
  // Marked under the lock so that a late failWithError returns early instead of delivering a
  // second callback.
  d_->callbackDelivered = true;
  deliver([self] {
    self->endDeadline();
    std::shared_ptr<NetRequestQueueCallbacks> q;
    {
      Lock l(self->cancelledLock_);
      q = self->d_->queue.lock();
    }
    if (q) q->requestDidFinish(*self);
    std::shared_ptr<NetHTTPRequestDelegate> d;
    Selector s;
    {
      Lock l(self->cancelledLock_);
      d = self->d_->delegate.lock();
      s = self->d_->didFinish;
    }
    if (d && s) s(*d, *self);
  });
}

// ---- life cycle ------------------------------------------------------------

void NetHTTPRequest::startAsynchronous() {
  {
    // The pending-work scope is taken before the request enters the queue. It is let go by
    // releaseQueuedWork, either at the end of main() or in cancel() if no worker ever ran the
    // request.
    std::lock_guard<std::mutex> lock(d_->queuedWorkMutex);
    d_->queuedWork = plat::PendingWork::scope();
  }
  sharedRequestQueue().addOperation(shared_from_this());
}

// Runs on a queue worker. The deadline starts first, then the hop loop. Exceptions escaping run()
// become Unhandled failures: a plat::Exception gives its name and reason, and any other
// std::exception gives a fixed description with what() as the reason.
void NetHTTPRequest::main() {
  startDeadline();
  try {
    run();
  } catch (const plat::Exception& e) {
    // The inner error keeps the exception's userInfo, which the outer error does not carry.
    auto inner = std::make_shared<plat::Error>(kNetHTTPRequestErrorDomain, long(Code::Unhandled), e.userInfo());
    failWithError(plat::Error(kNetHTTPRequestErrorDomain, long(Code::Unhandled),
                              {{plat::kLocalizedDescriptionKey, e.name()}, {plat::kLocalizedFailureReasonKey, e.reason()}},
                              inner));
  } catch (const std::exception& e) {
    auto inner = std::make_shared<plat::Error>(kNetHTTPRequestErrorDomain, long(Code::Unhandled));
    failWithError(plat::Error(kNetHTTPRequestErrorDomain, long(Code::Unhandled),
                              {{plat::kLocalizedDescriptionKey, "NSGenericException"},
                               {plat::kLocalizedFailureReasonKey, e.what()}},
                              inner));
  }
  {
    Lock lock(cancelledLock_);
    // Only a failed request releases its connection and partial results here. A successful one
    // keeps its downloaded data or file.
    if (d_->error) cancelLoad();
    // The stream is dropped on the worker, the only thread that replaces or releases it.
    d_->stream.reset();
  }
  // Its callbacks are on the main loop by now; the script's settle sees them.
  d_->releaseQueuedWork();
}

// The timer is made on the loop's thread, so it runs on the loop's clock
// (virtual in tests and scripts), and holds the request weakly. The request's
// last delivery stops it; nothing is posted to the loop after that delivery,
// since its owner may let the loop go once it has heard the end.
void NetHTTPRequest::startDeadline() {
  const double seconds = deadline();
  // A deadline of 0 or below means no timer at all.
  if (seconds <= 0) return;
  std::weak_ptr<NetHTTPRequest> weak = std::static_pointer_cast<NetHTTPRequest>(shared_from_this());
  // Posted so that the timer is created on the loop's thread. If the request was cancelled or
  // already delivered by the time this runs, no timer is made. The weak capture keeps the post
  // from holding the request alive.
  d_->loop->post([weak, seconds] {
    auto self = weak.lock();
    if (!self) return;
    {
      Lock lock(self->cancelledLock_);
      if (self->isCancelled() || self->d_->callbackDelivered) return;
    }
    self->d_->deadlineTimer = self->d_->loop->scheduleTimer(seconds, false, [weak](plat::Timer&) {
      if (auto request = weak.lock()) request->expire();
    });
  });
}

// Only ever reached from lambdas run through deliver, so deadlineTimer is touched on the loop's
// thread alone.
void NetHTTPRequest::endDeadline() {
  if (d_->deadlineTimer) d_->deadlineTimer->invalidate();
  d_->deadlineTimer.reset();
}

// The timer has already fired, so only the pointer is dropped. A request that has already ended is
// left alone. Otherwise it fails as RequestTimedOut, and the worker is woken out of its pump or
// credentials wait so it sees the end.
void NetHTTPRequest::expire() {
  d_->deadlineTimer.reset();
  Lock lock(cancelledLock_);
  if (isCancelled() || complete_ || d_->callbackDelivered) return;
  plat::logf("NetHTTPRequest: %@ ran past its deadline of %.0f s",
             d_->url ? d_->url->absoluteStringWithoutUserInfo() : std::string(), d_->deadline);
  failWithError(netRequestError(Code::RequestTimedOut, "The request timed out"));
  complete_ = true;
  wakeWorker();
}

// Cancelling the stream makes the current pump return early. The credentials condition moves to 2
// (startRequest resets it to 1), and notify_all wakes a worker waiting in authentication.
void NetHTTPRequest::wakeWorker() {
  if (d_->stream) d_->stream->cancel();
  {
    std::lock_guard<std::mutex> auth(d_->authMutex);
    d_->authCondition = 2;
  }
  d_->authCv.notify_all();
}

// One hop per pass: prepare, then load, repeated only while loadRequest reports a redirect. For
// example, a 302 makes loadRequest return Redirect, and the next pass builds the message for the
// new URL.
void NetHTTPRequest::run() {
  complete_ = false;
  for (;;) {
    if (!prepareMessage()) return;
    if (loadRequest() != LoadResult::Redirect) return;
  }
}

// Builds the message for the current URL (again after a redirect).
bool NetHTTPRequest::prepareMessage() {
  Lock lock(cancelledLock_);
  if (isCancelled()) return false;
  complete_ = false;
  // A missing URL fails the request before any message is built.
  if (!d_->url) {
    failWithError(netRequestError(Code::UnableToCreateRequest, "Unable to create request (bad url?)"));
    return false;
  }
  // Only a main request builds a body; a HEAD request sends none. When buildPostBody returns false
  // the error is already recorded.
  if (!mainRequest_ && !buildPostBody()) return false;
  d_->message = plat::HttpRequestMessage{};
  d_->message.method = d_->method;
  d_->message.url = *d_->url;
  d_->message.http10 = d_->useHTTPVersionOne;
  // For a HEAD request, the main request's headers are built first and then the HEAD request's
  // own.
  if (mainRequest_) mainRequest_->buildRequestHeaders();
  buildRequestHeaders();
  // buildRequestHeaders may end the request by setting complete_; the hop stops here if so.
  if (complete_) return false;
  applyAuthorizationHeader();
  // The caller's request headers are copied into the message last, after the authorization header.
  for (const auto& [name, value] : d_->requestHeaders.fields()) d_->message.headers.set(name, value);
  return true;
}

void NetHTTPRequest::settleProxy(plat::HttpStreamOptions& options) {
  // A proxy counts as named only with both a host and a nonzero port. Host "p" with port 0 is not
  // named.
  const bool named = !d_->proxyHost.empty() && d_->proxyPort != 0;
  // The proxy login is keyed once per request and then reused on every hop, including redirects
  // and resends.
  if (!d_->proxyLoginKeyed) {
    d_->proxyLoginKeyed = true;
    plat::HttpCredentials login{d_->proxyUsername, d_->proxyPassword, d_->proxyDomain};
    // A HEAD request uses its main request's proxy login when that request has a proxy username.
    if (mainRequest_ && !mainRequest_->d_->proxyUsername.empty())
      login = {mainRequest_->d_->proxyUsername, mainRequest_->d_->proxyPassword, mainRequest_->d_->proxyDomain};
    std::optional<plat::ProxyServer> proxy;
    if (named) {
      proxy = plat::ProxyServer{d_->proxyHost, d_->proxyPort, "", ""};
    } else if (!login.user.empty()) {
      // A setting that cannot be used keys the login to nothing: the stream
      // then refuses the request before anything is sent.
      auto chosen = plat::HttpClientStream::proxyFor(*d_->url, options);
      if (chosen) proxy = *chosen;
    }
    // The login is kept only when a proxy was found and a user is set. Example: host "p", port
    // 8080 and user "u" give the login {p, 8080, u, password}.
    if (proxy && !login.user.empty()) d_->proxyLogin = {proxy->host, proxy->port, login.user, login.password};
  }
  // The named proxy is set on the options for every hop, not only the first.
  if (named) options.proxy = plat::ProxyServer{d_->proxyHost, d_->proxyPort, "", ""};
  if (!d_->proxyLogin.host.empty()) options.proxyCredentials.push_back(d_->proxyLogin);
}

bool NetHTTPRequest::startRequest() {
  Lock lock(cancelledLock_);
  if (isCancelled()) return false;
  {
    std::lock_guard<std::mutex> auth(d_->authMutex);
    // Each hop starts with the credentials condition at 1; wakeWorker moves it to 2.
    d_->authCondition = 1;
  }
  complete_ = false;
  d_->totalBytesRead = d_->lastBytesRead = 0;
  // Bytes counted for an earlier hop are withdrawn from the queue's upload total. For example,
  // 1000 bytes sent before a redirect become decrementUploadProgressBy(1000), and the count starts
  // again at 0.
  if (d_->lastBytesSent > 0) {
    if (auto q = d_->queue.lock()) {
      int64_t sent = int64_t(d_->lastBytesSent);
      std::weak_ptr<NetRequestQueueCallbacks> wq = q;
      deliver([wq, sent] {
        if (auto qq = wq.lock()) qq->decrementUploadProgressBy(sent);
      });
    }
    d_->lastBytesSent = 0;
  }
  if (d_->shouldResetProgressIndicators) {
    d_->contentLength = 0;
    resetDownloadProgress(0);
  }
  d_->responseHeaders.reset();
  // Each hop's status is its own: a failure after a redirect or a proxy's
  // login is a hop that was never answered.
  d_->responseStatusCode = 0;
  d_->responseStatusMessage.clear();
  // A download to memory starts each hop empty. A download to file keeps rawResponseData as it is.
  if (d_->downloadDestinationPath.empty()) d_->rawResponseData.clear();

  std::shared_ptr<plat::HttpBodySource> body;
  // With postLength 0 the stream gets no body source.
  if (d_->postLength > 0) {
    body = makeBodyStream();
    if (!body) {
      failWithError(netRequestError(Code::InternalErrorWhileBuildingRequest, "Unable to create read stream"));
      return false;
    }
  }
  plat::HttpStreamOptions options;
  options.validatesCertificateChain = d_->validatesSecureCertificate;
  options.trustedCertificatesFile = d_->trustedCertificatesFile;
  options.resolver = d_->hostResolver;
  // A PAC URL with neither a proxy host nor a port fails the request before any connection is
  // made.
  if (d_->proxyHost.empty() && d_->proxyPort == 0 && d_->PACurl) {
    failWithError(netRequestError(Code::InternalErrorWhileBuildingRequest,
                                  "Unable to obtain information on proxy servers needed for request"));
    return false;
  }
  settleProxy(options);
  // The message is copied into the stream, so d_->message stays as prepareMessage built it.
  plat::HttpRequestMessage message = d_->message;
  d_->stream = std::make_unique<plat::HttpClientStream>(std::move(message), body, options);
  // Name resolution may block: not under the lock, so a cancel never waits
  // for it. Only this thread replaces the stream.
  plat::HttpClientStream* stream = d_->stream.get();
  lock.unlock();
  bool opened = stream->open();
  lock.lock();
  // cancel or expire may have run while open() was blocking. Their result stands, and the hop
  // stops.
  if (isCancelled() || complete_) return false;
  if (!opened) {
    handleStreamError();
    return false;
  }
  if (d_->shouldResetProgressIndicators) resetUploadProgress(d_->postLength);
  // The activity time-out counts from here, once the stream is open.
  d_->lastActivityTime = now();
  return true;
}

NetHTTPRequest::LoadResult NetHTTPRequest::loadRequest() {
  if (!startRequest()) return LoadResult::Done;
  for (;;) {
    {
      Lock lock(cancelledLock_);
      if (isCancelled() || complete_) return LoadResult::Done;
      // Example: with timeOutSeconds 10, last activity at 100 and now at 111, 11 is greater than
      // 10, so the request times out. The exception is a connected stream with nothing sent yet
      // and postLength above uploadBufferSize.
      if (d_->lastActivityTime && d_->timeOutSeconds > 0 && now() - *d_->lastActivityTime > d_->timeOutSeconds) {
        // A large body that has not started moving yet is given more time,
        // but only once connected: a connection that never opens times out.
        bool connected = d_->stream && d_->stream->isConnected();
        if (d_->totalBytesSent > 0 || d_->postLength <= d_->uploadBufferSize || !connected) {
          failWithError(netRequestError(Code::RequestTimedOut, "The request timed out"));
          cancelLoad();
          complete_ = true;
          return LoadResult::Done;
        }
      }
      // needsRedirect is set while events are handled. cancelLoad(true) keeps the post body so the
      // next hop can send it again.
      if (d_->needsRedirect) {
        cancelLoad(true);
        d_->needsRedirect = false;
        d_->redirectCount++;
        // The count is raised before the test, so redirect number kMaxRedirects + 1 is the first
        // to fail with TooMuchRedirection.
        if (d_->redirectCount <= plat::UrlRedirectRule::kMaxRedirects) return LoadResult::Redirect;
        failWithError(netRequestError(Code::TooMuchRedirection,
                                      "The request failed because it redirected too many times"));
        complete_ = true;
        return LoadResult::Done;
      }
      // This compares with the total read on the previous pass, since totalBytesSent is refreshed
      // just below. Newly written bytes therefore count as activity one pass later.
      if (d_->lastBytesSent < d_->totalBytesSent) {
        d_->lastActivityTime = now();
        d_->lastBytesSent = d_->totalBytesSent;
      }
      if (d_->stream) d_->totalBytesSent = d_->stream->bytesWritten();
      updateProgressIndicators();
    }
    // Called without cancelledLock_, so waiting for the bandwidth window never blocks cancel().
    NetBandwidthThrottle::measureBandwidthUsage();

    bool challenge;
    {
      Lock lock(cancelledLock_);
      // The flag is taken and cleared under the lock. Credentials are then handled without it,
      // because that may wait for an answer from the main thread.
      challenge = d_->challengePending;
      d_->challengePending = false;
    }
    if (challenge) {
      attemptToApplyCredentialsAndResume();
      continue;
    }
    plat::HttpClientStream* stream;
    {
      Lock lock(cancelledLock_);
      stream = d_->stream.get();
    }
    // With no stream left, there is nothing to pump, and the request ends.
    if (!stream) {
      Lock lock(cancelledLock_);
      complete_ = true;
      return LoadResult::Done;
    }
    // The stream is only replaced or released on this thread, so it stays
    // valid while the lock is not held during the wait.
    stream->pump(0.25, [this](plat::HttpClientStream::Event e) {
      Lock lock(cancelledLock_);
      if (complete_ || isCancelled()) return;
      handleEvent(e);
    });
    // Set while the End event is handled. finishCompletion runs after the pump, not inside the
    // event callback.
    if (d_->completionPending) {
      finishCompletion();
      return LoadResult::Done;
    }
  }
}

void NetHTTPRequest::handleEvent(plat::HttpClientStream::Event e) {
  switch (e) {
    case plat::HttpClientStream::Event::HeadersComplete: handleHeaders(); break;
    case plat::HttpClientStream::Event::HasBytes: handleBytesAvailable(); break;
    case plat::HttpClientStream::Event::End: handleStreamComplete(); break;
    case plat::HttpClientStream::Event::Error: handleStreamError(); break;
  }
}

void NetHTTPRequest::handleStreamError() {
  // The stream's error is read before cancelLoad closes the stream.
  plat::Error underlying = d_->stream ? d_->stream->error() : plat::Error();
  cancelLoad();
  complete_ = true;
  // A failure already recorded, such as a cancel, is kept, and no second error is made.
  if (d_->error) return;
  // A proxy setting the stream could not use becomes InternalErrorWhileBuildingRequest. The
  // stream's own description is the failure reason, and its error is chained underneath.
  if (underlying.domain() == plat::kHttpStreamErrorDomain &&
      underlying.code() == long(plat::HttpStreamError::ProxySettingUnusable)) {
    // The proxy information this request needs could not be had: the
    // engine's sentence (which variable, what is wrong) is the reason.
    const std::string text = "Unable to obtain information on proxy servers needed for request";
    failWithError(plat::Error(kNetHTTPRequestErrorDomain, long(Code::InternalErrorWhileBuildingRequest),
                              {{plat::kLocalizedDescriptionKey, text},
                               {plat::kLocalizedFailureReasonKey, underlying.localizedDescription()}},
                              std::make_shared<plat::Error>(underlying)));
    return;
  }
  std::string text = "A connection failure occurred";
  // OSStatus codes from -9818 to -9800 get the SSL wording; other errors get the plain text. Both
  // keep the stream's error as the underlying error.
  if (underlying.domain() == plat::kOSStatusErrorDomain && underlying.code() >= -9818 && underlying.code() <= -9800)
    text = "A connection failure occurred: SSL problem (possibily a bad/expired/self-signed certificate)";
  failWithError(netRequestError(Code::ConnectionFailure, text, std::make_shared<plat::Error>(underlying)));
}

void NetHTTPRequest::cancel() {
  Lock lock(cancelledLock_);
  // Cancelling a request that is already cancelled or finished does nothing.
  if (isCancelled() || complete_) return;
  // This must come before Operation::cancel below, because failWithError records nothing for a
  // request already marked cancelled.
  failWithError(netRequestError(Code::RequestCancelled, "The request was cancelled"));
  complete_ = true;
  // The worker owns the connection: wake it, it releases everything.
  plat::Operation::cancel();
  wakeWorker();
  // Still queued: no worker will run it, so nothing else lets its count go.
  if (!isExecuting()) d_->releaseQueuedWork();
}

void NetHTTPRequest::cancelLoad(bool keepPostBody) {
  // The stream is cancelled and closed but not reset, since only the worker drops it.
  if (d_->stream) {
    d_->stream->cancel();
    d_->stream->close();
  }
  // For a file download the descriptor is closed, and the temporary file is removed unless
  // downloads may resume. A download to memory just loses its data.
  if (!d_->downloadDestinationPath.empty()) {
    if (d_->fileFd >= 0) {
      ::close(d_->fileFd);
      d_->fileFd = -1;
    }
    if (!d_->allowResumeForFileDownloads) removeTemporaryDownloadFile();
  } else {
    d_->rawResponseData.clear();
  }
  // The post-data file is kept during an authentication challenge or a redirect, when the body
  // will be sent again.
  if (!d_->authenticationChallengeInProgress && !keepPostBody) removePostDataFile();
  d_->responseHeaders.reset();
}

// The HEAD request shares this request's URL and run loop and holds it strongly through
// mainRequest_. Its failure is reported through this request.
std::shared_ptr<NetHTTPRequest> NetHTTPRequest::HEADRequest() {
  auto head = requestWithURL(url(), d_->loop);
  head->setRequestMethod("HEAD");
  head->mainRequest_ = std::static_pointer_cast<NetHTTPRequest>(shared_from_this());
  return head;
}

// ---- progress --------------------------------------------------------------

void NetHTTPRequest::resetDownloadProgress(uint64_t expected) {
  // The indicator goes to 0, and the queue's expected download size grows by `expected`.
  // startRequest passes 0.
  setProgress(0.0, d_->downloadProgress, d_->loop);
  if (auto q = d_->queue.lock()) {
    std::weak_ptr<NetRequestQueueCallbacks> wq = q;
    deliver([wq, expected] {
      if (auto qq = wq.lock()) qq->incrementDownloadSizeBy(int64_t(expected));
    });
  }
}

void NetHTTPRequest::resetUploadProgress(uint64_t expected) {
  setProgress(0.0, d_->uploadProgress, d_->loop);
  (void)expected;
}

void NetHTTPRequest::updateProgressIndicators() {
  // A HEAD request moves no progress of its own.
  if (mainRequest_) return;
  // Without accurate progress this runs only once, on the first pass after the request is
  // complete.
  if (!d_->showAccurateProgress && !(complete_ && !d_->updatedProgress)) return;
  auto queue = d_->queue;
  // Download.
  if (d_->responseHeaders) {
    uint64_t soFar = d_->totalBytesRead + d_->partialDownloadSize;
    // With accurate progress the increment is the change since the last pass, e.g. 3000 − 1000 =
    // 2000. Without it, each request adds exactly 1 to the queue's download count.
    int64_t increment = d_->showAccurateProgress ? int64_t(soFar) - int64_t(d_->lastBytesRead) : 1;
    if (increment != 0 && !queue.expired())
      deliver([queue, increment] {
        if (auto q = queue.lock()) q->incrementDownloadProgressBy(increment);
      });
    if (d_->contentLength > 0) {
      // Partial bytes count on both sides of the fraction. For example, 500 read plus 1000 partial
      // against a contentLength of 2000 gives 1500 / 3000 = 0.5.
      if (soFar != d_->lastBytesRead || complete_)
        setProgress(double(soFar) / double(d_->contentLength + d_->partialDownloadSize), d_->downloadProgress,
                    d_->loop);
    } else if (complete_ && !d_->updatedProgress) {
      // With an unknown length the indicator jumps to 1.0 only at completion.
      setProgress(1.0, d_->downloadProgress, d_->loop);
    }
    d_->lastBytesRead = soFar;
  }
  // Upload.
  if (d_->totalBytesSent > 0) {
    // The first reading that is above 0 but short of postLength is taken as the upload buffer size
    // and reported to the queue once. For example, 131072 written of 1000000 sets the buffer to
    // 131072.
    if (d_->uploadBufferSize == 0 && d_->totalBytesSent != d_->postLength) {
      d_->uploadBufferSize = d_->totalBytesSent;
      uint64_t size = d_->uploadBufferSize;
      deliver([queue, size] {
        if (auto q = queue.lock()) q->setUploadBufferSize(size);
      });
    }
    // This is the change since the value loadRequest recorded before refreshing totalBytesSent.
    int64_t sent = int64_t(d_->totalBytesSent) - int64_t(d_->lastBytesSent);
    if (sent > 0)
      deliver([queue, sent] {
        if (auto q = queue.lock()) q->incrementUploadProgressBy(sent);
      });
    // The buffer is left out of the fraction. With postLength 1000000, a buffer of 200000 and
    // 600000 sent, the result is 400000 / 800000 = 0.5.
    if (d_->postLength > d_->uploadBufferSize)
      setProgress(double(d_->totalBytesSent - std::min(d_->totalBytesSent, d_->uploadBufferSize)) /
                      double(d_->postLength - d_->uploadBufferSize),
                  d_->uploadProgress, d_->loop);
  }
  // Marks the final update as done, so the completion-only path does not repeat.
  if (complete_) d_->updatedProgress = true;
}

}  // namespace net
