#include "share/flickr/FHHTTPRequest.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/core/RunLoop.h"
#include "platform/net/UrlConnection.h"

// The connection runs on a thread of its own and posts its events to the
// loop; `Link` forwards them to the request while the exchange it belongs to
// runs, and is cut off by `cleanUp`, so a late event of an ended exchange
// reaches nobody. Every delegate call may end the exchange or destroy the
// request: the code after one checks `alive_` and the exchange number.

namespace share::flickr {

namespace {

// A request body that reports the size its caller declared (or none, so it
// goes chunked) and turns a source that ends early into a read error: the
// exchange fails instead of the server getting a short body.
class FHDeclaredSizeBody final : public plat::HttpBodySource {
 public:
  FHDeclaredSizeBody(std::shared_ptr<plat::HttpBodySource> source, std::optional<uint64_t> size)
      : source_(std::move(source)), size_(size) {}
  std::optional<uint64_t> length() const override { return size_; }
  ssize_t read(uint8_t* buffer, size_t max) override {
    if (size_) max = static_cast<size_t>(std::min<uint64_t>(max, *size_ - sent_));
    if (max == 0) return 0;
    ssize_t n = source_->read(buffer, max);
    if (n < 0 || (n == 0 && size_)) return -1;
    sent_ += static_cast<uint64_t>(n);
    return n;
  }
  bool hasBytesAvailable() override { return source_->hasBytesAvailable(); }

 private:
  std::shared_ptr<plat::HttpBodySource> source_;
  std::optional<uint64_t> size_;
  uint64_t sent_ = 0;
};

bool isToken(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return c > 32 && c < 127 && !std::strchr("()<>@,;:\\\"/[]?={}", c);
  });
}

uint64_t parseLength(const std::optional<std::string>& text) {
  uint64_t value = 0;
  if (!text) return FHHTTPRequest::kUnknownSize;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size()) return FHHTTPRequest::kUnknownSize;
  return value;
}

}  // namespace

class FHHTTPRequest::Link final : public plat::UrlConnectionDelegate {
 public:
  explicit Link(FHHTTPRequest* owner) : owner_(owner) {}
  void cut() { owner_ = nullptr; }

  void didReceiveResponse(plat::UrlConnection& connection, const plat::UrlResponse& response) override {
    if (owner_) owner_->responseReceived(connection, response);
  }
  void didReceiveData(plat::UrlConnection&, const std::string& data) override {
    if (owner_) owner_->bytesAvailable(data);
  }
  void didSendBodyData(plat::UrlConnection&, int64_t, int64_t total, int64_t) override {
    if (owner_ && total >= 0) owner_->bodyBytesWritten(static_cast<uint64_t>(total));
  }
  void didFinishLoading(plat::UrlConnection&) override {
    if (owner_) owner_->endEncountered();
  }
  void didFailWithError(plat::UrlConnection&, const plat::Error& error) override {
    if (owner_) owner_->errorOccurred(error);
  }

 private:
  FHHTTPRequest* owner_;
};

FHHTTPRequest::FHHTTPRequest(plat::RunLoop* loop)
    : loop_(loop ? *loop : plat::RunLoop::main()), clock_(plat::SystemClock::shared()) {}

FHHTTPRequest::~FHHTTPRequest() { cleanUp(); }

bool FHHTTPRequest::performMethod(const std::string& method, const std::optional<plat::Url>& url,
                                  const std::string& data) {
  return start(method, url, &data, nullptr, 0);
}

bool FHHTTPRequest::performMethod(const std::string& method, const std::optional<plat::Url>& url, BodyStream stream,
                                  uint64_t knownContentSize) {
  if (!stream) return false;
  return start(method, url, nullptr, std::move(stream), knownContentSize);
}

bool FHHTTPRequest::start(const std::string& method, const std::optional<plat::Url>& url, const std::string* data,
                          BodyStream stream, uint64_t knownContentSize) {
  if (!url || isRunning()) return false;
  if (!isToken(method) || (url->scheme() != "http" && url->scheme() != "https")) return false;

  plat::UrlRequest request(*url);
  request.method = method;
  if (!userAgent_.empty()) request.headers.set("User-Agent", userAgent_);
  if (!contentType_.empty()) request.headers.set("Content-Type", contentType_);
  if (stream) {
    std::optional<uint64_t> size;
    if (knownContentSize != 0 && knownContentSize != UINT32_MAX && knownContentSize != kUnknownSize)
      size = knownContentSize;
    requestMessageBodySize_ = size.value_or(kUnknownSize);
    if (size) request.headers.set("Content-Length", std::to_string(*size));
    request.bodyStream = [stream, size] () -> std::shared_ptr<plat::HttpBodySource> {
      auto source = stream();
      if (!source) return nullptr;
      return std::make_shared<FHDeclaredSizeBody>(std::move(source), size);
    };
  } else {
    requestMessageBodySize_ = data->size();
    if (!data->empty()) request.headers.set("Content-Length", std::to_string(data->size()));
    request.body = *data;
  }
  for (auto& [name, value] : requestHeader_) request.headers.set(name, value);
  // The watchdogs time the exchange out; the engine's limit only backs them up.
  request.timeoutInterval = timeoutInterval_ > 0 ? timeoutInterval_ + 1.0 : 0;

  plat::HttpStreamOptions options = streamOptions_;
  link_ = std::make_shared<Link>(this);
  connection_ = plat::UrlConnection::create(std::move(request), link_, &loop_, std::move(options));
  ++exchange_;
  reply_ = plat::UrlReplyCollector(plat::UrlReplyBody(maxResponseSize_));
  engineError_.reset();
  expectedDataLength_ = kUnknownSize;
  haveResponse_ = false;
  connection_->start();

  lastSentBytes_ = writtenBytes_ = 0;
  lastSentDataUpdateTime_ = writtenTime_ = now();
  requestMessageBodyTracker_ = startWatchdog(&FHHTTPRequest::handleRequestMessageBodyTrackerTick);
  if (shouldWaitUntilDone_) waitUntilDone();
  return true;
}

void FHHTTPRequest::waitUntilDone() {
  // Runs the loop itself, so its other work (timers, other exchanges) goes on.
  std::weak_ptr<int> alive = alive_;
  uint64_t exchange = exchange_;
  loop_.runUntil([&] { return alive.expired() || exchange_ != exchange || !isRunning(); }, 1e9);
}

std::shared_ptr<plat::Timer> FHHTTPRequest::startWatchdog(void (FHHTTPRequest::*tick)(plat::Timer&)) {
  // Invalidated by cleanUp (also on destruction), so `this` outlives it.
  return loop_.scheduleTimer(1.0, true, [this, tick](plat::Timer& timer) { (this->*tick)(timer); });
}

bool FHHTTPRequest::isRunning() const { return connection_ != nullptr; }

void FHHTTPRequest::setReadBufferSize(size_t size) { readBufferSize_ = std::max<size_t>(size, 1); }

void FHHTTPRequest::bodyBytesWritten(uint64_t total) {
  if (total > writtenBytes_) {
    writtenBytes_ = total;
    writtenTime_ = now();
  }
}

void FHHTTPRequest::responseReceived(plat::UrlConnection& connection, const plat::UrlResponse& response) {
  statusCode_ = response.statusCode > 0 ? static_cast<unsigned>(response.statusCode) : 0;
  responseUrl_ = response.url;
  responseHeader_ = response.headers;
  haveResponse_ = true;
  (void)reply_.begin(connection, response);  // in memory: cannot fail
}

bool FHHTTPRequest::startResponse() {
  std::weak_ptr<int> alive = alive_;
  uint64_t exchange = exchange_;
  auto ended = [&] { return alive.expired() || exchange_ != exchange || !isRunning(); };
  // Bytes the engine wrote since the last tick count too: a body sent within
  // one tick would otherwise be reported as 0 of 0.
  lastSentBytes_ = std::max(lastSentBytes_, writtenBytes_);
  if (auto d = delegate_.lock()) d->sentBytes(*this, lastSentBytes_, lastSentBytes_);
  if (ended()) return false;
  if (requestMessageBodyTracker_) requestMessageBodyTracker_->invalidate();
  requestMessageBodyTracker_.reset();
  expectedDataLength_ = haveResponse_ ? parseLength(responseHeader_.value("Content-Length")) : kUnknownSize;
  auto type = haveResponse_ ? responseHeader_.value("Content-Type") : std::nullopt;
  receivedContentType_ = type.value_or("");
  if (auto d = delegate_.lock())
    d->didReceiveStatusCode(*this, haveResponse_ ? statusCode_ : 0, responseUrl_, responseHeader_);
  return !ended();
}

void FHHTTPRequest::bytesAvailable(const std::string& bytes) {
  std::weak_ptr<int> alive = alive_;
  uint64_t exchange = exchange_;
  auto ended = [&] { return alive.expired() || exchange_ != exchange || !isRunning(); };
  // Held to the end: a delegate that owns this request and is let go of in
  // a callback would otherwise take the request with it in mid-loop.
  std::shared_ptr<FHHTTPRequestDelegate> keep = delegate_.lock();
  // The engine hands over what it has; it is read here in blocks of the
  // read buffer's size, as one read each.
  for (size_t at = 0; at < bytes.size(); at += readBufferSize_) {
    if (!receivedDataTracker_) {
      if (!startResponse()) return;
      lastReceivedBytes_ = 0;
      lastReceivedDataUpdateTime_ = now();
      receivedDataTracker_ = startWatchdog(&FHHTTPRequest::handleReceivedDataTrackerTick);
    }
    size_t n = std::min(readBufferSize_, bytes.size() - at);
    const auto* block = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    auto d = delegate_.lock();
    lastReceivedDataUpdateTime_ = now();
    if (d && d->streamsReceivedBytes()) {
      lastReceivedBytes_ += n;
      d->writeReceivedBytes(*this, block, n, expectedDataLength_);
    } else {
      // The exchange runs, so its connection is there.
      if (!reply_.keep(*connection_, std::string_view(bytes).substr(at, n))) {
        engineError_ = reply_.error();
        cleanUp();
        return fail(kFHHTTPRequestResponseTooLargeError);
      }
      lastReceivedBytes_ = reply_.body().bytesReceived();
      if (d) d->receivedBytes(*this, lastReceivedBytes_, expectedDataLength_);
    }
    if (ended()) return;
  }
}

void FHHTTPRequest::endEncountered() {
  auto d = delegate_.lock();
  reply_.end();
  if (!receivedDataTracker_ && reply_.body().data().empty() && !(d && d->streamsReceivedBytes())) {
    // A response without a body gave no bytes: it starts now.
    if (!startResponse()) return;
  }
  cleanUp();
  if ((d = delegate_.lock())) d->httpRequestDidComplete(*this);
}

void FHHTTPRequest::errorOccurred(const plat::Error& error) {
  engineError_ = error;
  if (error.code() == plat::UrlErrorTimedOut) return handleTimeout();
  cleanUp();
  fail(error.code() == plat::UrlErrorRedirectToOtherOrigin ? kFHHTTPRequestRedirectedAwayError
                                                           : kFHHTTPRequestConnectionLostError);
}

void FHHTTPRequest::handleRequestMessageBodyTrackerTick(plat::Timer& timer) {
  if (&timer != requestMessageBodyTracker_.get()) return;
  if (writtenBytes_ > lastSentBytes_) {
    lastSentBytes_ = writtenBytes_;
    lastSentDataUpdateTime_ = writtenTime_;
    if (auto d = delegate_.lock()) d->sentBytes(*this, lastSentBytes_, requestMessageBodySize_);
  } else if (now() - lastSentDataUpdateTime_ > timeoutInterval_) {
    timer.invalidate();
    handleTimeout();
  }
}

void FHHTTPRequest::handleReceivedDataTrackerTick(plat::Timer& timer) {
  if (&timer != receivedDataTracker_.get()) return;
  if (now() - lastReceivedDataUpdateTime_ > timeoutInterval_) {
    timer.invalidate();
    handleTimeout();
  }
}

void FHHTTPRequest::handleTimeout() {
  // A waiting caller sees the request stop running and returns.
  cleanUp();
  fail(kFHHTTPRequestTimeoutError);
}

void FHHTTPRequest::fail(const std::string& error) {
  if (auto d = delegate_.lock()) d->didFailWithError(*this, error);
}

void FHHTTPRequest::cancel() {
  cancelWithoutDelegateMessage();
  if (auto d = delegate_.lock()) d->httpRequestDidCancel(*this);
}

void FHHTTPRequest::cancelWithoutDelegateMessage() { cleanUp(); }

std::string FHHTTPRequest::getReceivedDataAndDetachFromRequest() {
  std::string data = reply_.body().takeData();
  receivedContentType_.clear();
  return data;
}

void FHHTTPRequest::cleanUp() {
  if (link_) link_->cut();
  link_.reset();
  if (connection_) connection_->cancel();
  connection_.reset();
  if (requestMessageBodyTracker_) requestMessageBodyTracker_->invalidate();
  if (receivedDataTracker_) receivedDataTracker_->invalidate();
  requestMessageBodyTracker_.reset();
  receivedDataTracker_.reset();
  requestMessageBodySize_ = 0;
  expectedDataLength_ = kUnknownSize;
  lastReceivedDataUpdateTime_ = lastSentDataUpdateTime_ = writtenTime_ = 0;
  lastReceivedBytes_ = lastSentBytes_ = writtenBytes_ = 0;
  haveResponse_ = false;
}

}  // namespace share::flickr
