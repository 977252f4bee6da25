/*
 * Drives one connection through a private Delegate that holds the request weakly and forwards each
 * connection event to it. didReceiveResponse chooses where the body goes: a temporary file for a
 * 200 with a result filename, memory otherwise. didReceiveData and didSendBodyData update
 * progress, and didFinishLoading or didFailWithError settle error_ before complete() calls a
 * single callback. The done_ flag, shared by complete() and cancel(), makes sure the end and the
 * activity-stop signal happen once.
 */
#include "share/dropbox/DRRequest.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Format.h"
#include "platform/core/Uuid.h"
#include "platform/net/UrlConnection.h"
#include "platform/store/Paths.h"
#include "share/dropbox/DRConstants.h"
#include "share/dropbox/DRNetworkRequestDelegate.h"
#include "share/oauth/DRJsonParser.h"
#include "share/oauth/DRLog.h"

namespace share::dropbox {
namespace oauth = share::oauth;

// Runs on the request's run loop; holds the request until the exchange ends.
class DRRequest::Delegate : public plat::UrlConnectionDelegate {
 public:
  explicit Delegate(std::weak_ptr<DRRequest> r) : request_(std::move(r)) {}
  void didReceiveAuthenticationChallenge(plat::UrlConnection& c, const plat::UrlAuthenticationChallenge&) override {
    c.continueWithoutCredential();
  }
  void didReceiveResponse(plat::UrlConnection& c, const plat::UrlResponse& r) override {
    if (auto q = request_.lock()) q->didReceiveResponse(c, r);
  }
  void didReceiveData(plat::UrlConnection& c, const std::string& d) override {
    if (auto q = request_.lock()) q->didReceiveData(c, d);
  }
  void didSendBodyData(plat::UrlConnection&, int64_t, int64_t written, int64_t expected) override {
    if (auto q = request_.lock()) q->didSendBodyData(written, expected);
  }
  void didFinishLoading(plat::UrlConnection&) override {
    if (auto q = request_.lock()) q->didFinishLoading();
  }
  void didFailWithError(plat::UrlConnection&, const plat::Error& e) override {
    if (auto q = request_.lock()) q->didFailWithError(e);
  }

 private:
  // Weak, so the connection's delegate does not keep the request alive; events that arrive after
  // the request is gone are dropped.
  std::weak_ptr<DRRequest> request_;
};

std::shared_ptr<DRRequest> DRRequest::create(plat::UrlRequest request, Callback completion,
                                             const plat::HttpStreamOptions& options, plat::RunLoop* loop) {
  // The constructor is private, so every request lives in a shared_ptr, which Delegate's weak_ptr
  // and complete()'s shared_from_this() both need.
  std::shared_ptr<DRRequest> r(new DRRequest(std::move(request), std::move(completion)));
  // The connection is made only once the shared_ptr exists, because the Delegate takes a weak
  // reference to it.
  r->connection_ = plat::UrlConnection::create(r->request_, std::make_shared<Delegate>(r), loop, options);
  r->connection_->start();
  // Paired with a single stopped() call in complete() or cancel(), guarded by done_.
  DRNetworkRequestDelegate::started();
  return r;
}

DRRequest::DRRequest(plat::UrlRequest request, Callback completion)
    : request_(std::move(request)), completion_(std::move(completion)) {}

// The connection is cancelled before the file is removed, so no more data can be written to it.
DRRequest::~DRRequest() {
  if (connection_) connection_->cancel();
  removeTemporaryFile();
}

// Client-made errors carry the request's userInfo plus the reply's fields; when a key clashes, the
// reply's value wins.
plat::Error DRRequest::clientError(long code, plat::Dictionary extra) const {
  plat::Dictionary info = userInfo_;
  for (auto& [k, v] : extra) info[k] = v;
  return plat::Error(kDRErrorDomain, code, std::move(info));
}

void DRRequest::removeTemporaryFile() {
  // The collector is ended before the unlink, so the file is closed first; a file already gone
  // (ENOENT) is not logged.
  reply_.end();
  if (!tempFilename_.empty()) {
    if (::unlink(tempFilename_.c_str()) != 0 && errno != ENOENT)
      oauth::DRLogErrorMessage("DRRequest#cancel Error removing temp file: %@", std::string(std::strerror(errno)));
    tempFilename_.clear();
  }
}

// stopped() is signalled only if the request had not already completed or been cancelled.
void DRRequest::cancel() {
  if (!done_) DRNetworkRequestDelegate::stopped();
  done_ = true;
  if (auto c = std::move(connection_)) c->cancel();
  // Dropping the callbacks also releases whatever they captured, so a cancelled request can never
  // call back.
  completion_ = failure_ = downloadProgress_ = uploadProgress_ = nullptr;
  removeTemporaryFile();
}

void DRRequest::setError(const plat::Error& error) {
  error_ = error;
  // A 304 is kept as the error but not logged; DRRestClient treats it as not-modified rather than
  // as a failure.
  if (error.domain() == kDRErrorDomain && error.code() == 304) return;
  // The error carries the service's reply, which may be megabytes long and
  // hold tokens: the log keeps an excerpt.
  auto message = error.userInfo().find("error");
  oauth::DRLogWarningMessage(
      "DropboxClient: error making request to %@ - (%ld) %@", request_.url.path(), error.code(),
      plat::UrlReplyCollector::excerpt(message != error.userInfo().end() ? message->second.description()
                                                                        : error.description()));
}

std::optional<plat::Value> DRRequest::resultJSON() const {
  oauth::DRJsonParser parser;
  return parser.fragmentWithString(reply_.body().data());
}

int64_t DRRequest::responseBodySize() const {
  // Example: a Content-Length of 0 or below falls through to the metadata header, so a header of
  // {"bytes": 5120} gives 5120.
  if (response_ && response_->expectedContentLength > 0) return response_->expectedContentLength;
  if (metadataHeader_) {
    auto bytes = metadataHeader_->find("bytes");
    if (bytes != metadataHeader_->end()) return bytes->second.asInt();
  }
  return 0;
}

std::optional<plat::Value> DRRequest::parseResponseAsType(bool wantArray) {
  // An error already set, whether from the exchange or an earlier parse, is left in place and
  // nothing is parsed.
  if (error_) return std::nullopt;
  auto json = resultJSON();
  if (json && (wantArray ? json->isArray() : json->isDictionary())) return json;
  // A reply that is no JSON, or JSON of another kind, is a failure, never an
  // empty success.
  setError(clientError(DRErrorInvalidResponse));
  return std::nullopt;
}

void DRRequest::didReceiveResponse(plat::UrlConnection& connection, const plat::UrlResponse& response) {
  response_ = response;
  // A new response restarts the byte count and drops the previous metadata header.
  bytesDownloaded_ = 0;
  metadataHeader_.reset();
  if (auto header = response.headers.value("X-Dropbox-Metadata")) {
    oauth::DRJsonParser parser;
    auto json = parser.objectWithString(*header);
    if (json && json->isDictionary()) metadataHeader_ = json->asDictionary();
  }
  // Any file left from an earlier response is removed before the new collector is chosen.
  removeTemporaryFile();
  // Only a 200 for a request with a result filename streams to disk; an error reply to a download
  // stays in memory, so its JSON can become the error's fields.
  if (!resultFilename_.empty() && response.statusCode == 200) {
    // A random name in the temporary folder keeps concurrent downloads from sharing a file.
    tempFilename_ = plat::Paths::shared().temporary() + "/" + plat::Uuid::randomString();
    reply_ = plat::UrlReplyCollector(plat::UrlReplyBody::inFile(tempFilename_));
  } else {
    reply_ = plat::UrlReplyCollector();
  }
  // When the collector cannot set up its body, such as a temporary file that cannot be created,
  // the request ends at once as a write failure.
  if (!reply_.begin(connection, response)) {
    oauth::DRLogErrorMessage("DRRequest#connection:didReceiveData: Error creating temp file: %@",
                             reply_.error()->localizedDescription());
    bodyNotKept();
  }
}

void DRRequest::bodyNotKept() {
  // The connection is released before the end is reported.
  connection_.reset();
  // A reply past the limit ends as a failed connection would; a file that
  // cannot be made or written is the client's own failure.
  if (reply_.body().exceededLimit()) return didFailWithError(*reply_.error());
  removeTemporaryFile();
  setError(clientError(DRErrorFileWriteFailed));
  complete();
}

void DRRequest::didReceiveData(plat::UrlConnection& connection, const std::string& data) {
  if (!reply_.keep(connection, data)) return bodyNotKept();
  bytesDownloaded_ = int64_t(reply_.body().bytesReceived());
  const int64_t size = responseBodySize();
  if (size > 0) {
    // Example: 524,288 bytes of a 2,097,152-byte body give 0.25; when the size is unknown (0), no
    // progress is reported.
    downloadProgressValue_ = float(double(bytesDownloaded_) / double(size));
    if (downloadProgress_) downloadProgress_(*this);
  }
}

void DRRequest::didSendBodyData(int64_t written, int64_t expected) {
  // An unknown or zero upload size reports no progress instead of dividing by zero.
  if (expected <= 0) return;
  uploadProgressValue_ = float(double(written) / double(expected));
  if (uploadProgress_) uploadProgress_(*this);
}

void DRRequest::didFinishLoading() {
  // The collector is ended before the file is measured, so stat sees the whole body.
  connection_.reset();
  reply_.end();
  // The file checks apply only when a 200 was streamed to a temporary file.
  if (statusCode() == 200 && !tempFilename_.empty()) {
    struct stat st {};
    if (::stat(tempFilename_.c_str(), &st) != 0) {
      plat::Error e = plat::Error(plat::kUrlErrorDomain, errno, userInfo_);
      oauth::DRLogErrorMessage("DRRequest#connectionDidFinishLoading: error getting file attrs: %@",
                               std::string(std::strerror(errno)));
      removeTemporaryFile();
      setError(e);
    } else if (responseBodySize() != 0 && responseBodySize() != int64_t(st.st_size)) {
      removeTemporaryFile();
      setError(clientError(DRErrorSizeMismatch));
    } else {
      ::unlink(resultFilename_.c_str());
      // Any file already at the destination is unlinked first without checking the result;
      // rename's result decides success.
      if (std::rename(tempFilename_.c_str(), resultFilename_.c_str()) != 0) {
        // errno is saved at once because the logging call after it may change it.
        const int err = errno;
        oauth::DRLogErrorMessage("DRRequest#connectionDidFinishLoading: error moving temp file to desired location: %@",
                                 std::string(std::strerror(err)));
        removeTemporaryFile();
        setError(plat::Error("NSPOSIXErrorDomain", err, userInfo_));
      }
    }
    // After a successful rename the file belongs to the destination, so the name is cleared and
    // neither removeTemporaryFile nor the destructor will unlink it.
    tempFilename_.clear();
  }
  // Every status other than 200, 304 included, becomes an error coded with that status. A JSON
  // dictionary body supplies the error's fields; any other non-empty body goes under
  // "errorMessage".
  if (statusCode() != 200) {
    plat::Dictionary extra;
    const std::string& body = reply_.body().data();
    if (!body.empty()) {
      oauth::DRJsonParser parser;
      auto json = parser.objectWithString(body);
      if (json && json->isDictionary())
        extra = json->asDictionary();
      else
        extra["errorMessage"] = body;
    }
    setError(clientError(statusCode(), std::move(extra)));
  }
  complete();
}

void DRRequest::didFailWithError(const plat::Error& error) {
  connection_.reset();
  plat::Dictionary info = userInfo_;
  info[plat::kLocalizedDescriptionKey] = error.localizedDescription();
  setError(plat::Error(error.domain(), error.code(), std::move(info)));
  // Progress returns to zero, so observers are not left with a stale fraction after a failure.
  bytesDownloaded_ = 0;
  downloadProgressValue_ = uploadProgressValue_ = 0;
  removeTemporaryFile();
  complete();
}

void DRRequest::complete() {
  // Returns early on a second end and on an end after cancel().
  if (done_) return;
  done_ = true;
  // Keeps the request alive through the callback, which may erase the client's last reference to
  // it.
  auto keep = shared_from_this();
  // The failure callback replaces the completion only when an error is set and a failure callback
  // was given; a 304 error also goes that way.
  Callback callback = error_ && failure_ ? failure_ : completion_;
  // The callbacks are cleared before the call, so their captures are released and none can run a
  // second time.
  completion_ = failure_ = downloadProgress_ = uploadProgress_ = nullptr;
  if (callback) callback(*this);
  DRNetworkRequestDelegate::stopped();
}

}  // namespace share::dropbox
