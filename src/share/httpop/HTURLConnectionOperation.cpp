/*
 * Runs one URL connection per operation and turns its events into operation state. `run` makes and
 * starts the connection, whose events come on the network run loop to the private `Bridge`. The
 * bridge forwards them to the `connection...` methods while the operation is alive and not
 * cancelled. Those methods store the response or error, feed the reply collector, count bytes,
 * notify counter observers and call `finish`. `willFinish` then ends the reply and cancels the
 * connection. Request, response, error, connection and collector sit under `mutex_`; observers sit
 * under `observerMutex_`.
 */
#include "share/httpop/HTURLConnectionOperation.h"

#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/net/UrlConnection.h"
#include "share/httpop/detail/NetworkThread.h"

// The connection is made with the network thread's run loop, so all its
// events arrive there; making, starting and cancelling it are safe from any
// thread and never wait for the network thread (a caller on the main thread
// must not wait on a network thread that may itself wait on the main loop).

namespace httpop {

namespace {

// Wraps the collector's failure in this library's domain with the same description, keeping the
// original as the underlying error.
plat::Error notStored(const plat::Error& why) {
  return plat::Error(kHTHTTPErrorDomain, HTHTTPErrorResponseNotStored,
                     {{plat::kLocalizedDescriptionKey, plat::Value(why.localizedDescription())}},
                     std::make_shared<plat::Error>(why));
}

}  // namespace

// Holds the operation weakly, so the connection does not keep it alive.
class HTURLConnectionOperation::Bridge final : public plat::UrlConnectionDelegate {
 public:
  explicit Bridge(std::weak_ptr<HTURLConnectionOperation> op) : op_(std::move(op)) {}

  std::optional<plat::UrlRequest> willSendRequest(plat::UrlConnection&, const plat::UrlRequest& request,
                                                  const plat::UrlResponse* redirectResponse) override {
    auto op = live();
    // Returning nothing refuses the request, so a gone or cancelled operation sends nothing
    // further.
    if (!op) return std::nullopt;
    return op->connectionWillSendRequest(request, redirectResponse);
  }
  void didReceiveAuthenticationChallenge(plat::UrlConnection& connection,
                                         const plat::UrlAuthenticationChallenge& challenge) override {
    // Uses the weak lock, not `live`, so even a cancelled operation answers the challenge. With no
    // operation the challenge is cancelled, so the connection is not left waiting.
    if (auto op = op_.lock()) op->connectionDidReceiveAuthenticationChallenge(connection, challenge);
    else connection.cancelChallenge();
  }
  void didReceiveResponse(plat::UrlConnection&, const plat::UrlResponse& response) override {
    if (auto op = live()) op->connectionDidReceiveResponse(response);
  }
  void didReceiveData(plat::UrlConnection&, const std::string& data) override {
    if (auto op = live()) op->connectionDidReceiveData(data);
  }
  void didSendBodyData(plat::UrlConnection&, int64_t written, int64_t total, int64_t expected) override {
    if (auto op = live()) op->connectionDidSendBodyData(written, total, expected);
  }
  void didFinishLoading(plat::UrlConnection&) override {
    if (auto op = live()) op->connectionDidFinishLoading();
  }
  void didFailWithError(plat::UrlConnection&, const plat::Error& error) override {
    if (auto op = live()) op->connectionDidFailWithError(error);
  }

 private:
  // The operation while it exists and is not cancelled.
  std::shared_ptr<HTURLConnectionOperation> live() const {
    auto op = op_.lock();
    return op && !op->isCancelled() ? op : nullptr;
  }
  std::weak_ptr<HTURLConnectionOperation> op_;
};

HTURLConnectionOperation::HTURLConnectionOperation() = default;

HTURLConnectionOperation::HTURLConnectionOperation(const plat::Url& url) : HTURLConnectionOperation() {
  request_.url = url;
}

HTURLConnectionOperation::~HTURLConnectionOperation() {
  if (connection_) connection_->cancel();
}

plat::RunLoop& HTURLConnectionOperation::networkRunLoop() { return detail::NetworkThread::runLoop(); }

plat::UrlRequest HTURLConnectionOperation::request() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return request_;
}

void HTURLConnectionOperation::setRequest(plat::UrlRequest request) {
  std::lock_guard<std::mutex> lock(mutex_);
  request_ = std::move(request);
}

void HTURLConnectionOperation::editRequest(const std::function<void(plat::UrlRequest&)>& edit) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The edit runs under the non-recursive `mutex_`, so it must not call the operation's accessors.
  edit(request_);
}

std::optional<plat::UrlResponse> HTURLConnectionOperation::response() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return response_;
}

std::optional<plat::Error> HTURLConnectionOperation::error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

std::shared_ptr<plat::UrlConnection> HTURLConnectionOperation::connection() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connection_;
}

std::string HTURLConnectionOperation::receivedData() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reply_.body().data();
}

void HTURLConnectionOperation::setOutputFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty path collects the body in memory; any other path writes it to that file.
  reply_ = plat::UrlReplyCollector(path.empty() ? plat::UrlReplyBody() : plat::UrlReplyBody::inFile(path));
}

std::string HTURLConnectionOperation::outputFile() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reply_.body().filePath();
}

uint64_t HTURLConnectionOperation::addCounterObserver(CounterObserver observer) {
  std::lock_guard<std::mutex> lock(observerMutex_);
  // Tokens increase with each registration, so a removed token is not reused by the same
  // operation.
  uint64_t token = nextObserver_++;
  observers_[token] = std::move(observer);
  return token;
}

void HTURLConnectionOperation::removeCounterObserver(uint64_t token) {
  std::lock_guard<std::mutex> lock(observerMutex_);
  observers_.erase(token);
}

void HTURLConnectionOperation::notifyCounter(Counter counter) {
  // Observers are copied under the lock and called outside it, so an observer may add or remove
  // observers; one removed during a round may still be called once.
  std::vector<CounterObserver> observers;
  {
    std::lock_guard<std::mutex> lock(observerMutex_);
    for (auto& [token, o] : observers_) observers.push_back(o);
  }
  for (auto& o : observers) o(counter);
}

void HTURLConnectionOperation::run() {
  if (isCancelled()) return;
  startConnection();
}

void HTURLConnectionOperation::willFinish() {
  HTOperation::willFinish();
  stopConnection();
}

void HTURLConnectionOperation::startConnection() {
  if (isCancelled()) return;
  auto self = std::static_pointer_cast<HTURLConnectionOperation>(shared_from_this());
  auto connection = plat::UrlConnection::create(request(), std::make_shared<Bridge>(self), &networkRunLoop(),
                                                streamOptions());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the first connection is kept; a second start drops the one just made without starting
    // it.
    if (connection_) return;
    connection_ = connection;
  }
  connection->start();
  // A cancel that came in between found no connection to stop.
  if (isCancelled()) connection->cancel();
}

void HTURLConnectionOperation::stopConnection() {
  std::shared_ptr<plat::UrlConnection> connection;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    connection = connection_;
    // The reply ends under the lock; the connection is cancelled after the lock is released.
    reply_.end();
  }
  if (connection) connection->cancel();
}

std::optional<plat::UrlRequest> HTURLConnectionOperation::connectionWillSendRequest(
    const plat::UrlRequest& request, const plat::UrlResponse*) {
  // By default every request, redirects included, is sent unchanged.
  return request;
}

void HTURLConnectionOperation::connectionDidReceiveAuthenticationChallenge(plat::UrlConnection& connection,
                                                                           const plat::UrlAuthenticationChallenge&) {
  // By default no credential is offered.
  connection.continueWithoutCredential();
}

// Events come only from the operation's own connection, so it is there.
void HTURLConnectionOperation::connectionDidReceiveResponse(const plat::UrlResponse& response) {
  auto connection = this->connection();
  bool kept;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    response_ = response;
    kept = reply_.begin(*connection, response);
  }
  // The queue uses this notification to record the expected download length. A collector that
  // refuses the response fails the operation.
  notifyCounter(Counter::Response);
  if (!kept) failNotStored();
}

void HTURLConnectionOperation::connectionDidReceiveData(const std::string& data) {
  auto connection = this->connection();
  bool kept;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    kept = reply_.keep(*connection, data);
  }
  // A refused chunk is not counted. Chunks add up: three chunks of 1024 bytes make 3072.
  if (!kept) return failNotStored();
  bytesDownloaded_ += static_cast<int64_t>(data.size());
  notifyCounter(Counter::BytesDownloaded);
}

void HTURLConnectionOperation::connectionDidSendBodyData(int64_t bytesWritten, int64_t, int64_t) {
  // Adds the bytes of this write, not the running total the connection also passes.
  bytesUploaded_ += bytesWritten;
  notifyCounter(Counter::BytesUploaded);
}

void HTURLConnectionOperation::connectionDidFinishLoading() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reply_.end();
  }
  // `finish` runs `willFinish`, which also cancels the connection.
  finish();
}

void HTURLConnectionOperation::connectionDidFailWithError(const plat::Error& error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored before finishing, so the error can be read once the operation is finished.
    error_ = error;
  }
  finish();
}

void HTURLConnectionOperation::failNotStored() {
  plat::Error why;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    why = *reply_.error();
  }
  // Goes through the ordinary failure path, so the wrapped error is stored and the operation
  // finishes.
  connectionDidFailWithError(notStored(why));
}

}  // namespace httpop
