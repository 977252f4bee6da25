#pragma once
// One Flickr call at a time over an `FHHTTPRequest`: the two OAuth token
// steps, REST calls by GET or POST, and the photo upload, whose multipart
// body is written to a private temporary file (mode 0600 in the data root's
// private tmp/) and streamed from it. That file is removed on every
// outcome: success, service error, transport failure, cancel, or the
// request ending. Each call returns false at once, sending nothing, while
// another runs. Results reach the delegate (held weakly) on the run loop.
// An error tells what happened beyond its code: the engine's error of a
// failed exchange is its underlying error, and one reported after an
// answer whose status is not 2xx carries that status.
// Make it with `create`: the transport holds it weakly as its delegate.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/HttpBodySource.h"
#include "share/flickr/FHHTTPRequest.h"
#include "share/flickr/FKFlickrAPIContext.h"
#include "share/flickr/FKFlickrAPIRequestDelegate.h"

namespace share::flickr {

inline constexpr const char* kFKFlickrAPIRequestErrorDomain = "com.vexlo.flickr.FKFlickrAPIRequestErrorDomain";
inline constexpr const char* kFKFlickrAPIServiceErrorDomain = "com.vexlo.flickr.FKFlickrAPIServiceErrorDomain";
enum FKFlickrAPIRequestErrorCode : long {
  FKFlickrAPIRequestConnectionError = 0x7fff0001,
  FKFlickrAPIRequestTimeoutError = 0x7fff0002,
  FKFlickrAPIRequestFaultyXMLResponseError = 0x7fff0003,
  FKFlickrAPIRequestOAuthError = 0x7fff0004,
  // The service sent the signed request on to another origin.
  FKFlickrAPIRequestRedirectedAwayError = 0x7fff0005,
  FKFlickrAPIRequestUnknownError = 0x7fff0042,
};
// In the user info of an error reported after the service answered with a
// status other than 2xx: that status.
inline constexpr const char* kFKHTTPStatusCodeKey = "HTTPStatusCode";
// The start of an upload body file's name in the private tmp folder.
inline constexpr const char* kFKUploadFilePrefix = "com.vexlo.flickr.upload.";
// Transport session tags of the two token steps.
inline constexpr const char* kFKFetchOAuthRequestTokenSession = "FetchOAuthRequestToken";
inline constexpr const char* kFKFetchOAuthAccessTokenSession = "FetchOAuthAccessToken";

class FKFlickrAPIRequest final : public FHHTTPRequestDelegate, public std::enable_shared_from_this<FKFlickrAPIRequest> {
 public:
  static std::shared_ptr<FKFlickrAPIRequest> create(std::shared_ptr<FKFlickrAPIContext> context,
                                                    plat::RunLoop* loop = nullptr);
  ~FKFlickrAPIRequest() override;

  const std::shared_ptr<FKFlickrAPIContext>& context() const { return context_; }
  void setDelegate(std::weak_ptr<FKFlickrAPIRequestDelegate> delegate) { delegate_ = std::move(delegate); }
  // The caller's tag for the running call; kept until the caller changes it.
  const std::string& sessionInfo() const { return sessionInfo_; }
  void setSessionInfo(const std::string& info) { sessionInfo_ = info; }
  double requestTimeoutInterval() const { return HTTPRequest_.timeoutInterval(); }
  void setRequestTimeoutInterval(double seconds) { HTTPRequest_.setTimeoutInterval(seconds); }
  bool isRunning() const { return HTTPRequest_.isRunning(); }
  // The transport, for its clock and engine options in tests.
  FHHTTPRequest& HTTPRequest() { return HTTPRequest_; }
  // Path of the running upload's body file; empty when none.
  const std::string& uploadTempFilename() const { return uploadTempFilename_; }

  [[nodiscard]] bool fetchOAuthRequestTokenWithCallbackURL(const std::string& callbackURL);
  [[nodiscard]] bool fetchOAuthAccessTokenWithRequestToken(const std::string& requestToken, const std::string& verifier);
  [[nodiscard]] bool callAPIMethodWithGET(const std::string& method, const FKArguments& arguments = {});
  [[nodiscard]] bool callAPIMethodWithPOST(const std::string& method, const FKArguments& arguments = {});
  // False without any token, while busy, or when the photo cannot be read
  // whole (nothing is sent then, and no file is left).
  [[nodiscard]] bool uploadImageStream(const std::shared_ptr<plat::HttpBodySource>& imageStream,
                                       const std::string& suggestedFilename, const std::string& MIMEType,
                                       const FKArguments& arguments = {});
  // Stops the running call without a delegate message.
  void cancel();

  // The transport's callbacks.
  void httpRequestDidComplete(FHHTTPRequest&) override;
  void didReceiveStatusCode(FHHTTPRequest&, unsigned statusCode, const plat::Url& url,
                            const plat::HttpHeaders& responseHeader) override;
  void didFailWithError(FHHTTPRequest&, const std::string& error) override;
  void sentBytes(FHHTTPRequest&, uint64_t bytesSent, uint64_t total) override;

 private:
  FKFlickrAPIRequest(std::shared_ptr<FKFlickrAPIContext> context, plat::RunLoop* loop);
  bool hasOAuthTokens() const;
  bool fetchOAuthToken(const std::string& endpoint, const FKArguments& arguments, const char* session);
  void completeTokenStep(bool accessStep, const std::string& body);
  void completeCall(const std::string& body);
  void fail(const plat::Error& error);
  // `info` with the status of an answer that was no success.
  plat::Dictionary withStatus(plat::Dictionary info) const;
  void cleanUpTempFile();

  std::shared_ptr<FKFlickrAPIContext> context_;
  FHHTTPRequest HTTPRequest_;
  std::weak_ptr<FKFlickrAPIRequestDelegate> delegate_;
  std::string sessionInfo_;
  std::string uploadTempFilename_;
  // The status of the running call's answer (0 before one).
  unsigned statusCode_ = 0;
};

}  // namespace share::flickr
