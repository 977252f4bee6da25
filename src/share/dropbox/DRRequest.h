#pragma once
// One HTTP exchange of the Dropbox client. It starts when made, keeps the
// body in memory (up to `plat::UrlConnection`'s default limit; a longer
// reply fails as the connection would, with `UrlErrorDataLengthExceedsMaximum`)
// or, for a download answered 200, streams it into a private temporary file
// that moves to `resultFilename` at the end; reports download
// and upload progress; turns every outcome but a 200 (with its file in
// place) into `error()`; then calls its completion exactly once, or never
// after `cancel()`. Releasing the request cancels it and removes its
// temporary file. Challenges are declined, so a load never waits for
// credentials. Callbacks run on the run loop it was made on.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Value.h"
#include "platform/net/HttpClientStream.h"
#include "platform/net/UrlReplyCollector.h"
#include "platform/net/UrlRequest.h"
#include "platform/net/UrlResponse.h"

namespace plat {
class RunLoop;
class UrlConnection;
}  // namespace plat

namespace share::dropbox {

class DRRequest : public std::enable_shared_from_this<DRRequest> {
 public:
  using Callback = std::function<void(DRRequest&)>;

  // Starts the exchange; `completion` hears of its end.
  static std::shared_ptr<DRRequest> create(plat::UrlRequest request, Callback completion,
                                           const plat::HttpStreamOptions& options = {}, plat::RunLoop* loop = nullptr);
  ~DRRequest();
  DRRequest(const DRRequest&) = delete;
  DRRequest& operator=(const DRRequest&) = delete;

  // Used instead of the completion when the request ends in error.
  void setFailureCallback(Callback c) { failure_ = std::move(c); }
  void setDownloadProgressCallback(Callback c) { downloadProgress_ = std::move(c); }
  void setUploadProgressCallback(Callback c) { uploadProgress_ = std::move(c); }
  void setUserInfo(plat::Dictionary info) { userInfo_ = std::move(info); }
  const plat::Dictionary& userInfo() const { return userInfo_; }
  void setSourcePath(std::string path) { sourcePath_ = std::move(path); }
  const std::string& sourcePath() const { return sourcePath_; }
  void setResultFilename(std::string path) { resultFilename_ = std::move(path); }
  const std::string& resultFilename() const { return resultFilename_; }

  // Stops without any callback; removes the temporary file.
  void cancel();
  // The JSON answer when it is a dictionary (`wantArray` false) or an
  // array; otherwise sets error 1004 and gives nothing.
  std::optional<plat::Value> parseResponseAsType(bool wantArray);
  void setError(const plat::Error& error);

  const plat::UrlRequest& request() const { return request_; }
  const std::optional<plat::UrlResponse>& response() const { return response_; }
  const std::optional<plat::Dictionary>& xDropboxMetadataJSON() const { return metadataHeader_; }
  int64_t bytesDownloaded() const { return bytesDownloaded_; }
  float downloadProgress() const { return downloadProgressValue_; }
  float uploadProgress() const { return uploadProgressValue_; }
  const std::string& resultData() const { return reply_.body().data(); }
  const std::optional<plat::Error>& error() const { return error_; }
  int statusCode() const { return response_ ? response_->statusCode : 0; }
  const std::string& resultString() const { return reply_.body().data(); }
  // The body as JSON (Dropbox dialect); nothing when it is not JSON.
  std::optional<plat::Value> resultJSON() const;
  // "Content-Length" when above 0, else the metadata header's "bytes", else 0.
  int64_t responseBodySize() const;

 private:
  class Delegate;
  DRRequest(plat::UrlRequest request, Callback completion);
  void didReceiveResponse(plat::UrlConnection& connection, const plat::UrlResponse& response);
  void didReceiveData(plat::UrlConnection& connection, const std::string& data);
  // The reply collector stopped the connection: the body could not be kept.
  void bodyNotKept();
  void didSendBodyData(int64_t written, int64_t expected);
  void didFinishLoading();
  void didFailWithError(const plat::Error& error);
  void complete();
  void removeTemporaryFile();
  plat::Error clientError(long code, plat::Dictionary extra = {}) const;

  plat::UrlRequest request_;
  Callback completion_, failure_, downloadProgress_, uploadProgress_;
  std::shared_ptr<plat::UrlConnection> connection_;
  plat::Dictionary userInfo_;
  std::string sourcePath_, resultFilename_, tempFilename_;
  std::optional<plat::UrlResponse> response_;
  std::optional<plat::Dictionary> metadataHeader_;
  int64_t bytesDownloaded_ = 0;
  float downloadProgressValue_ = 0, uploadProgressValue_ = 0;
  plat::UrlReplyCollector reply_;
  std::optional<plat::Error> error_;
  bool done_ = false;
};

}  // namespace share::dropbox
