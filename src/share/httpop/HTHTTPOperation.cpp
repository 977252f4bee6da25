/*
 * Runs one HTTP request as an operation. `run` adds body headers and a body stream, stamps the
 * start time, passes the first request through the delegate, the body and the redirect block, and
 * then hands off to the base connection operation. The connection callbacks from the base class
 * update progress, dates and authentication state, then call `performDelegateMethod`. That method
 * tells the delegate and the body at once and queues the event's block on the serial block queue
 * or the main loop. Stored properties sit behind one mutex; flags and progress are atomics, and
 * every step checks for cancellation before reporting.
 */
#include "share/httpop/HTHTTPOperation.h"

#include <algorithm>
#include <cctype>
#include <future>

#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Uuid.h"
#include "platform/net/CredentialStorage.h"
#include "platform/net/HttpBodySource.h"
#include "platform/net/UrlConnection.h"
#include "share/httpop/HTURLEncoding.h"
#include "share/httpop/detail/SerialBlockQueue.h"

// Threads: `run` on the queue worker that starts the operation; connection
// events on the network thread; a repeated body stream on the connection's
// own thread. Blocks never run on any of these: they go to the block queue
// or the main loop.

namespace httpop {

namespace {

// Both the delegate and the request body are notified through this, so the body type must present
// the same delegate interface.
void sendEvent(HTHTTPOperationDelegate& d, HTHTTPEvent event, HTHTTPOperation& op) {
  switch (event) {
    case HTHTTPEvent::WillStart: d.httpOperationWillStart(op); break;
    case HTHTTPEvent::WillNeedNewBodyStream: d.httpOperationWillNeedNewBodyStream(op); break;
    case HTHTTPEvent::WillSendRequestForAuthenticationChallenge:
      d.httpOperationWillSendRequestForAuthenticationChallenge(op);
      break;
    case HTHTTPEvent::DidStart: d.httpOperationDidStart(op); break;
    case HTHTTPEvent::DidReceiveResponse: d.httpOperationDidReceiveResponse(op); break;
    case HTHTTPEvent::DidReceiveData: d.httpOperationDidReceiveData(op); break;
    case HTHTTPEvent::DidSendData: d.httpOperationDidSendData(op); break;
    case HTHTTPEvent::DidFinishLoading: d.httpOperationDidFinishLoading(op); break;
    case HTHTTPEvent::DidFail: d.httpOperationDidFail(op); break;
  }
}

// The cast to unsigned char keeps `toupper` defined for bytes above 0x7F; it only changes ASCII
// letters.
std::string upperCased(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// The block queue's label joins the type name and this object's address, so each operation's queue
// has its own label.
HTHTTPOperation::HTHTTPOperation()
    : uniqueString_(plat::Uuid::randomString()),
      blockQueue_(detail::SerialBlockQueue::create(
          plat::format("%@.%p.blocks", "HTHTTPOperation", static_cast<const void*>(this)))) {}

HTHTTPOperation::HTHTTPOperation(const plat::Url& url) : HTHTTPOperation() {
  // The delegating constructor has already built the unique string and the queue; only the URL of
  // the request is set here.
  editRequest([&](plat::UrlRequest& r) { r.url = url; });
}

// `decrementOperationCount` acts only if the count was taken and not yet given back, so this is
// harmless after `willFinish` has already released it.
HTHTTPOperation::~HTHTTPOperation() { decrementOperationCount(); }

std::shared_ptr<HTHTTPOperation> HTHTTPOperation::withURLString(const std::string& url) {
  auto parsed = plat::Url::parse(url);
  // The URL is refused both when it does not parse and when its scheme is anything other than
  // exactly "http" or "https".
  if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) return nullptr;
  return std::make_shared<HTHTTPOperation>(*parsed);
}

std::shared_ptr<HTHTTPOperation> HTHTTPOperation::withURLString(const std::string& url,
                                                                const plat::Dictionary* queryParameters) {
  if (!queryParameters) return withURLString(url);
  // The URL, a "?", then the encoded dictionary are joined with no check for an existing query.
  return withURLString(url + "?" + HTURLEncoding::encodedDictionary(*queryParameters));
}

// --- properties

std::shared_ptr<HTHTTPOperationDelegate> HTHTTPOperation::delegate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The delegate is held weakly, so this returns null once its owner has released it; the
  // operation never keeps it alive.
  return delegate_.lock();
}

void HTHTTPOperation::setDelegate(const std::shared_ptr<HTHTTPOperationDelegate>& delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  delegate_ = delegate;
}

std::shared_ptr<HTHTTPRequestBody> HTHTTPOperation::requestBody() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return body_;
}

void HTHTTPOperation::setRequestBody(std::shared_ptr<HTHTTPRequestBody> body) {
  std::lock_guard<std::mutex> lock(mutex_);
  body_ = std::move(body);
}

void HTHTTPOperation::setResponseDataFilePath(const std::string& path) {
  if (isCancelled() || isExecuting() || isFinished()) return;
  setOutputFile(path);
}

std::shared_ptr<void> HTHTTPOperation::userObject() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return userObject_;
}

void HTHTTPOperation::setUserObject(std::shared_ptr<void> object) {
  std::lock_guard<std::mutex> lock(mutex_);
  userObject_ = std::move(object);
}

std::optional<plat::UrlAuthenticationChallenge> HTHTTPOperation::authenticationChallenge() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return challenge_;
}

std::optional<plat::HttpCredentials> HTHTTPOperation::credential() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return credential_;
}

void HTHTTPOperation::setCredential(std::optional<plat::HttpCredentials> credential) {
  std::lock_guard<std::mutex> lock(mutex_);
  credential_ = std::move(credential);
}

std::string HTHTTPOperation::username() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return username_;
}

void HTHTTPOperation::setUsername(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  username_ = name;
}

std::string HTHTTPOperation::password() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return password_;
}

void HTHTTPOperation::setPassword(const std::string& password) {
  std::lock_guard<std::mutex> lock(mutex_);
  password_ = password;
}

std::vector<std::string> HTHTTPOperation::trustedHosts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return trustedHosts_;
}

void HTHTTPOperation::setTrustedHosts(std::vector<std::string> hosts) {
  std::lock_guard<std::mutex> lock(mutex_);
  trustedHosts_ = std::move(hosts);
}

std::string HTHTTPOperation::trustedCertificatesFile() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return trustedCertificatesFile_;
}

void HTHTTPOperation::setTrustedCertificatesFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  trustedCertificatesFile_ = path;
}

std::optional<double> HTHTTPOperation::startDate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return startDate_;
}

std::optional<double> HTHTTPOperation::finishDate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return finishDate_;
}

double HTHTTPOperation::now() const { return plat::RunLoop::main().now(); }

double HTHTTPOperation::elapsedSeconds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!startDate_) return 0;
  // A running operation measures against the current time: with a start of 10.0 and no finish yet,
  // a clock at 12.5 gives 2.5.
  return finishDate_.value_or(now()) - *startDate_;
}

const std::string& HTHTTPOperation::blockQueueLabel() const { return blockQueue_->label(); }

void HTHTTPOperation::setBlock(HTHTTPEvent event, Block block) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The event's integer value indexes the nine block slots.
  blocks_[static_cast<int>(event)] = std::move(block);
}

HTHTTPOperation::Block HTHTTPOperation::blockForEvent(HTHTTPEvent event) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return blocks_[static_cast<int>(event)];
}

void HTHTTPOperation::setWillSendRequestRedirectBlock(RedirectBlock block) {
  std::lock_guard<std::mutex> lock(mutex_);
  redirectBlock_ = std::move(block);
}

// --- events

void HTHTTPOperation::performDelegateMethod(HTHTTPEvent event) {
  if (isCancelled()) return;
  if (auto d = delegate()) sendEvent(*d, event, *this);
  if (auto body = requestBody()) sendEvent(*body, event, *this);
  Block block = blockForEvent(event);
  // The delegate or the body may have cancelled during their calls, so cancellation is checked
  // again before queuing.
  if (!block || isCancelled()) return;
  // The task owns a strong reference, so the operation lives until its queued block has run. The
  // block is still skipped if the operation was cancelled in the meantime.
  auto self = std::static_pointer_cast<HTHTTPOperation>(shared_from_this());
  auto task = [self, block = std::move(block)] {
    if (!self->isCancelled()) block(*self);
  };
  // Both targets run tasks one at a time in the order posted, so blocks arrive in event order.
  if (performsBlocksOnMainQueue()) plat::RunLoop::main().post(std::move(task));
  else blockQueue_->async(std::move(task));
}

void HTHTTPOperation::run() {
  if (isCancelled()) return;
  performDelegateMethod(HTHTTPEvent::WillStart);
  // This is skipped when `run` returns early on cancellation. The destructor and `willFinish` then
  // find nothing to give back.
  incrementOperationCount();
  if (auto body = requestBody()) {
    // The stream, type and length are read once, outside the lock, before the request is edited.
    auto stream = body->httpInputStream();
    std::string type = body->httpContentType();
    int64_t length = body->httpContentLength();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      firstBodyStream_ = stream;
    }
    // The body-stream closure holds the operation weakly, so a request stored inside the operation
    // does not keep it alive. If the operation is gone, no stream is returned.
    std::weak_ptr<HTHTTPOperation> weak = std::static_pointer_cast<HTHTTPOperation>(shared_from_this());
    editRequest([&](plat::UrlRequest& r) {
      if (stream) {
        r.bodyStream = [weak]() -> std::shared_ptr<plat::HttpBodySource> {
          auto op = weak.lock();
          return op ? op->nextBodyStream() : nullptr;
        };
      }
      // The comparison ignores case, so "get" also becomes POST; any other method, such as PUT, is
      // kept.
      if (upperCased(r.method) == "GET") r.method = "POST";
      // A Content-Type header or User-Agent header already set on the request wins over these
      // defaults.
      if (!r.headers.contains("Content-Type")) r.headers.set("Content-Type", type.empty() ? "application/octet-stream" : type);
      if (!r.headers.contains("User-Agent")) r.headers.set("User-Agent", "HTHTTP");
      // A length of 0 or less sets no Content-Length header and leaves any existing one in place.
      if (length > 0) r.headers.set("Content-Length", plat::format("%lld", static_cast<long long>(length)));
    });
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The start date is stamped before the first request is answered, so a refused request still
    // reports a start date.
    startDate_ = now();
  }
  // The first request is offered here, on the thread that starts the
  // operation, not on the network thread: a main-loop block may answer it
  // at once when the operation was started from the main thread.
  auto first = answerRequest(request(), nullptr);
  // On a refused or cancelled first request the connection never starts and DidStart is never
  // sent.
  if (!first) return;
  setRequest(std::move(*first));
  HTURLConnectionOperation::run();
  // DidStart follows the base `run`, so it reports after the connection has been started.
  performDelegateMethod(HTHTTPEvent::DidStart);
}

std::shared_ptr<plat::HttpBodySource> HTHTTPOperation::nextBodyStream() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Moving out leaves the member empty, so only the first attempt gets the stream made in `run`.
    // Every later call asks the body again.
    if (firstBodyStream_) return std::move(firstBodyStream_);
  }
  if (isCancelled()) return nullptr;
  performDelegateMethod(HTHTTPEvent::WillNeedNewBodyStream);
  // The body is read again after the event, because a handler of WillNeedNewBodyStream may have
  // replaced it.
  auto body = requestBody();
  return body && !isCancelled() ? body->httpInputStream() : nullptr;
}

std::optional<plat::UrlRequest> HTHTTPOperation::answerRequest(const plat::UrlRequest& request,
                                                               const plat::UrlResponse* redirectResponse) {
  if (isCancelled()) return std::nullopt;
  auto d = delegate();
  auto body = requestBody();
  RedirectBlock block;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    block = redirectBlock_;
  }
  std::optional<HTRequestAnswer> fromDelegate, fromBody;
  if (d) fromDelegate = d->httpOperationWillSendRequest(*this, request, redirectResponse);
  if (body) fromBody = body->httpOperationWillSendRequest(*this, request, redirectResponse);
  // When nobody takes part, the proposed request goes out unchanged.
  if (!fromDelegate && !fromBody && !block) return request;

  std::optional<plat::UrlRequest> answer;
  if (fromDelegate) answer = fromDelegate->request;
  // The body's answer overrides the delegate's, and the block's answer below overrides both.
  if (fromBody) answer = fromBody->request;
  if (block) {
    auto ask = [&] { answer = block(*this, request, redirectResponse); };
    if (!performsBlocksOnMainQueue()) {
      // Running synchronously on the block queue puts the redirect block after every block already
      // queued, and makes `answer` ready on return.
      blockQueue_->sync(ask);
    } else if (plat::RunLoop::main().isCurrentThread()) {
      // On the main thread the block is called directly, because posting and then waiting would
      // block the loop that has to run it.
      ask();
    } else {
      // From any other thread the block is posted to the main loop, and this thread waits until it
      // has run. This is why capturing locals by reference is sound here.
      std::promise<void> done;
      auto asked = done.get_future();
      plat::RunLoop::main().post([&] {
        ask();
        done.set_value();
      });
      asked.wait();
    }
  }
  // A refused first request means there is nothing to send.
  if (!answer && !redirectResponse) cancel();
  if (isCancelled()) return std::nullopt;
  return answer;
}

void HTHTTPOperation::willFinish() {
  HTURLConnectionOperation::willFinish();
  // The base finishing step runs first, then the activity count is given back once.
  decrementOperationCount();
}

plat::HttpStreamOptions HTHTTPOperation::streamOptions() const {
  plat::HttpStreamOptions options;
  // The host is taken from the current request before the lock is taken.
  std::string host = request().url.hostName();
  std::lock_guard<std::mutex> lock(mutex_);
  bool listed = std::find(trustedHosts_.begin(), trustedHosts_.end(), host) != trustedHosts_.end();
  // Hosts match by exact string with no wildcards. Chain validation is off when all hosts are
  // trusted or the request's host is listed.
  options.validatesCertificateChain = !(trustAllHosts_.load() || listed);
  options.trustedCertificatesFile = trustedCertificatesFile_;
  return options;
}

std::optional<plat::UrlRequest> HTHTTPOperation::connectionWillSendRequest(const plat::UrlRequest& request,
                                                                           const plat::UrlResponse* redirectResponse) {
  return answerRequest(request, redirectResponse);
}

void HTHTTPOperation::connectionDidReceiveAuthenticationChallenge(plat::UrlConnection& connection,
                                                                  const plat::UrlAuthenticationChallenge& challenge) {
  if (isCancelled()) {
    connection.cancelChallenge();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The challenge is stored first, so the delegate can read it through `authenticationChallenge`
    // while the event is reported.
    challenge_ = challenge;
  }
  performDelegateMethod(HTHTTPEvent::WillSendRequestForAuthenticationChallenge);
  // A credential that was refused once is not sent again: the 401 then
  // loads as the response instead of asking the server for ever.
  if (challenge.previousFailureCount > 0) {
    connection.continueWithoutCredential();
    return;
  }
  // Credentials are chosen in order: the one set explicitly, then the shared store's default when
  // storage is on, then the username and password only if both are non-empty.
  auto credential = this->credential();
  const auto& space = challenge.protectionSpace;
  plat::ProtectionSpace stored{space.host, space.port, request().url.scheme(), space.realm, false};
  if (!credential && useCredentialStorage()) credential = plat::CredentialStorage::shared().defaultCredential(stored);
  if (!credential) {
    std::string user = username(), pass = password();
    if (!user.empty() && !pass.empty()) {
      credential = plat::HttpCredentials{user, pass, ""};
      // Kept for the rest of the run, as a credential for the session.
      plat::CredentialStorage::shared().setDefaultCredential(stored, *credential);
    }
  }
  if (credential) {
    // The credential actually used is recorded, so `credential()` reports it afterwards.
    setCredential(credential);
    connection.useCredential(credential->user, credential->password);
  } else {
    connection.continueWithoutCredential();
  }
}

void HTHTTPOperation::connectionDidReceiveResponse(const plat::UrlResponse& response) {
  // The base runs first so `response()` is current. No event is reported once the base has
  // finished the operation.
  HTURLConnectionOperation::connectionDidReceiveResponse(response);
  if (isCancelled() || isFinished()) return;
  performDelegateMethod(HTHTTPEvent::DidReceiveResponse);
}

void HTHTTPOperation::connectionDidReceiveData(const std::string& data) {
  HTURLConnectionOperation::connectionDidReceiveData(data);
  if (isCancelled() || isFinished()) return;
  auto r = response();
  // A length of 0 or less means the size is unknown, and progress stays where it was. With 500 of
  // 2000 bytes it becomes 0.25.
  if (r && r->expectedContentLength > 0)
    downloadProgress_ = static_cast<float>(bytesDownloaded()) / static_cast<float>(r->expectedContentLength);
  performDelegateMethod(HTHTTPEvent::DidReceiveData);
}

void HTHTTPOperation::connectionDidSendBodyData(int64_t bytesWritten, int64_t totalWritten, int64_t totalExpected) {
  HTURLConnectionOperation::connectionDidSendBodyData(bytesWritten, totalWritten, totalExpected);
  if (isCancelled()) return;
  // Progress is total written over total expected, with no update when the expected total is not
  // positive.
  if (totalExpected > 0) uploadProgress_ = static_cast<float>(totalWritten) / static_cast<float>(totalExpected);
  performDelegateMethod(HTHTTPEvent::DidSendData);
}

void HTHTTPOperation::connectionDidFinishLoading() {
  HTURLConnectionOperation::connectionDidFinishLoading();
  if (isCancelled()) return;
  // Both progress values are forced to 1 at the end, even when no length was ever known.
  downloadProgress_ = 1.0f;
  uploadProgress_ = 1.0f;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finishDate_ = now();
  }
  performDelegateMethod(HTHTTPEvent::DidFinishLoading);
}

void HTHTTPOperation::connectionDidFailWithError(const plat::Error& error) {
  HTURLConnectionOperation::connectionDidFailWithError(error);
  if (isCancelled()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A failure also stamps the finish date, so `elapsedSeconds` stops counting.
    finishDate_ = now();
  }
  performDelegateMethod(HTHTTPEvent::DidFail);
}

}  // namespace httpop
