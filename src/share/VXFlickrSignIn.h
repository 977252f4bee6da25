#pragma once
// The process-wide Flickr sign-in state: the one API context (the
// application's key and secret from the settings "FlickrApiKey" and
// "FlickrSharedSecret", and the user's token pair) and the application's own
// request, which runs the two calls that outlive any screen: the launch-time
// check of a stored token and the exchange of an authorised request token
// for an access token. The stored pair lives in `VXFlickrTokenStore`.
//
// A callback URL is taken only for the sign-in this process started (the
// share road reports the request token it was issued through
// `beginSignIn`) and only with that token; it is used once. A call that
// cannot start, and every call that ends, leaves the request idle (no tag),
// so one failure never locks out later sign-ins. Main thread.

#include <functional>
#include <memory>
#include <string>

#include "share/flickr/FKFlickrAPIRequestDelegate.h"

namespace share::flickr {
class FKFlickrAPIContext;
class FKFlickrAPIRequest;
}  // namespace share::flickr

namespace share {

class VXFlickrSignIn final : public flickr::FKFlickrAPIRequestDelegate,
                             public std::enable_shared_from_this<VXFlickrSignIn> {
 public:
  // `resumeShare` restarts the Flickr share once an access token is stored
  // while `cameraOnTop` answers true.
  static std::shared_ptr<VXFlickrSignIn> create(std::function<void()> resumeShare);
  ~VXFlickrSignIn() override;

  void setCameraOnTop(std::function<bool()> cameraOnTop) { cameraOnTop_ = std::move(cameraOnTop); }

  // Made on first use; the context starts with the stored pair.
  const std::shared_ptr<flickr::FKFlickrAPIContext>& flickrContext();
  const std::shared_ptr<flickr::FKFlickrAPIRequest>& flickrRequest();

  // Both non-empty: set on the context and stored. Otherwise both are
  // cleared on the context and forgotten.
  void setAndStoreFlickrAuthToken(const std::string& token, const std::string& secret);
  // Stops the application's request and forgets the pair.
  void cancelAction();

  // The launch step: a stored token is checked with "flickr.test.login".
  // Only the service's refusal of it forgets the pair (see the .cpp).
  void checkStoredToken();
  // A "vivoruvi://" callback URL, and the answer the platform gets. While
  // the request runs a callback is answered YES and ignored; one that
  // carries no token and verifier of the sign-in this process started is
  // refused (logged without its query, which may hold them); otherwise the
  // token is exchanged for an access token, after which the share resumes
  // while the camera screen is on top.
  bool handleOpenURL(const std::string& url);

  // The share road got `requestToken` and sends the user to the sign-in page.
  void beginSignIn(const std::string& requestToken, const std::string& secret);
  // Whether the context holds an access token, not the request token of a
  // sign-in that never completed (abandoned in the browser, or its exchange
  // failed): such a sign-in is started again, never uploaded with.
  bool hasAccessToken();
  // The tag of the application's request ("" when idle).
  const std::string& sessionInfo();

  void didCompleteWithResponse(flickr::FKFlickrAPIRequest&, const plat::Dictionary& response) override;
  void didFailWithError(flickr::FKFlickrAPIRequest&, const plat::Error& error) override;
  void didObtainOAuthAccessToken(flickr::FKFlickrAPIRequest&, const std::string& token, const std::string& secret,
                                 const std::string& userFullName, const std::string& userName,
                                 const std::string& userNSID) override;

 private:
  explicit VXFlickrSignIn(std::function<void()> resumeShare);
  // Token and verifier of a callback URL for the sign-in this process
  // started; false for any other URL.
  bool extractOAuthCallback(const std::string& url, std::string& token, std::string& verifier);
  // Start their call; false, and the request idle, when it cannot start.
  bool callAPIMethodWithGET(const std::string& method);
  bool fetchOAuthAccessToken(const std::string& token, const std::string& verifier);

  std::function<void()> resumeShare_;
  std::function<bool()> cameraOnTop_;
  std::shared_ptr<flickr::FKFlickrAPIContext> context_;
  std::shared_ptr<flickr::FKFlickrAPIRequest> request_;
  // The request token of the sign-in this process started; empty when none waits.
  std::string pendingRequestToken_;
  // The request token of the last sign-in until an access token replaces it.
  std::string issuedRequestToken_;
};

}  // namespace share
