/*
 * Keeps the one Flickr context and the application's request for launch checks and token
 * exchanges. Each call sets a step tag before it starts, and each delegate callback reads that
 * tag, acts on it, then clears it; the tag also serves as the busy flag handleOpenURL checks.
 * pendingRequestToken_ decides which callback is accepted, and issuedRequestToken_ keeps
 * hasAccessToken from mistaking an unfinished sign-in for a signed-in user.
 */
#include "share/VXFlickrSignIn.h"

#include "kit/VXCommonClass.h"
#include "platform/core/Log.h"
#include "platform/core/PrintableText.h"
#include "platform/store/Settings.h"
#include "share/VXFlickrSteps.h"
#include "share/VXShareFailure.h"
#include "share/VXFlickrTokenStore.h"
#include "share/flickr/FKFlickrAPIContext.h"
#include "share/flickr/FKFlickrAPIRequest.h"
#include "share/flickr/FKUtilities.h"

// A failed launch check forgets the stored pair only when the service
// refused the token (HTTP 401 or its invalid-token verdict); any other
// failure (offline, time-out, a page that is not the service's, a service
// that is down) keeps it, so a start without a network does not sign the
// user out.

namespace share {

std::shared_ptr<VXFlickrSignIn> VXFlickrSignIn::create(std::function<void()> resumeShare) {
  return std::shared_ptr<VXFlickrSignIn>(new VXFlickrSignIn(std::move(resumeShare)));
}

VXFlickrSignIn::VXFlickrSignIn(std::function<void()> resumeShare) : resumeShare_(std::move(resumeShare)) {}

VXFlickrSignIn::~VXFlickrSignIn() = default;

const std::shared_ptr<flickr::FKFlickrAPIContext>& VXFlickrSignIn::flickrContext() {
  // The context is made on first use, so the settings and the token store are read only then; a
  // stored pair starts the context signed in without any network call.
  if (!context_) {
    auto& settings = plat::Settings::shared();
    context_ = std::make_shared<flickr::FKFlickrAPIContext>(settings.value("FlickrApiKey"),
                                                           settings.value("FlickrSharedSecret"));
    VXFlickrTokenPair stored = VXFlickrTokenStore::read();
    if (!stored.empty()) {
      context_->setOAuthToken(stored.token);
      context_->setOAuthTokenSecret(stored.secret);
    }
  }
  return context_;
}

const std::shared_ptr<flickr::FKFlickrAPIRequest>& VXFlickrSignIn::flickrRequest() {
  if (!request_) {
    request_ = flickr::FKFlickrAPIRequest::create(flickrContext());
    request_->setDelegate(weak_from_this());
  }
  return request_;
}

void VXFlickrSignIn::setAndStoreFlickrAuthToken(const std::string& token, const std::string& secret) {
  // The context gets both strings only when the pair is not empty, otherwise two empty strings;
  // the store receives the pair as given either way.
  const VXFlickrTokenPair pair{token, secret};
  auto& context = flickrContext();
  context->setOAuthToken(pair.empty() ? std::string() : token);
  context->setOAuthTokenSecret(pair.empty() ? std::string() : secret);
  VXFlickrTokenStore::store(pair);
}

void VXFlickrSignIn::cancelAction() {
  flickrRequest()->cancel();
  flickrRequest()->setSessionInfo("");
  // Clearing the pending token makes any later callback for the cancelled sign-in be refused.
  pendingRequestToken_.clear();
  setAndStoreFlickrAuthToken("", "");
}

void VXFlickrSignIn::beginSignIn(const std::string& requestToken, const std::string& secret) {
  auto& context = flickrContext();
  // The request token sits in the context as its OAuth token until the exchange replaces it, which
  // is why hasAccessToken compares against issuedRequestToken_.
  context->setOAuthToken(requestToken);
  context->setOAuthTokenSecret(secret);
  pendingRequestToken_ = requestToken;
  issuedRequestToken_ = requestToken;
}

bool VXFlickrSignIn::hasAccessToken() {
  const std::string& token = flickrContext()->OAuthToken();
  // Example: after beginSignIn("abc", s), the context token and issuedRequestToken_ are both
  // "abc", so this returns false. After the exchange stores "xyz" and clears issuedRequestToken_,
  // it returns true.
  return !token.empty() && token != issuedRequestToken_;
}

const std::string& VXFlickrSignIn::sessionInfo() { return flickrRequest()->sessionInfo(); }

void VXFlickrSignIn::checkStoredToken() {
  if (flickrContext()->OAuthToken().empty()) return;
  flickrRequest()->setSessionInfo(kCheckTokenStep);
  (void)callAPIMethodWithGET("flickr.test.login");
}

bool VXFlickrSignIn::handleOpenURL(const std::string& url) {
  // A non-empty tag means the launch check or an earlier exchange is still running; the URL is
  // claimed but dropped.
  if (!sessionInfo().empty()) {
    plat::Log::write("Already running some other request");
    return true;
  }
  std::string token, verifier;
  if (!extractOAuthCallback(url, token, verifier)) {
    // The query may carry a token and verifier: only the address before it
    // is logged, in the printable form (another program wrote it).
    plat::logf("Cannot obtain token/secret from URL: %@", plat::printableExcerpt(url.substr(0, url.find('?')), 300));
    return false;
  }
  flickrRequest()->setSessionInfo(kGetAccessTokenStep);
  (void)fetchOAuthAccessToken(token, verifier);
  return true;
}

bool VXFlickrSignIn::callAPIMethodWithGET(const std::string& method) {
  if (flickrRequest()->callAPIMethodWithGET(method)) return true;
  plat::logf("VXFlickrSignIn: %@ could not start", method);
  flickrRequest()->setSessionInfo("");
  return false;
}

bool VXFlickrSignIn::extractOAuthCallback(const std::string& url, std::string& token, std::string& verifier) {
  std::string foundToken, foundVerifier;
  if (!flickr::FKExtractOAuthCallback(url, kFlickrCallbackURL, &foundToken, &foundVerifier)) return false;
  if (pendingRequestToken_.empty()) {
    plat::Log::write("VXFlickrSignIn: no sign-in is waiting for a callback");
    return false;
  }
  if (foundToken != pendingRequestToken_) {
    plat::Log::write("VXFlickrSignIn: the callback carries another request token");
    return false;
  }
  token = std::move(foundToken);
  verifier = std::move(foundVerifier);
  return true;
}

bool VXFlickrSignIn::fetchOAuthAccessToken(const std::string& token, const std::string& verifier) {
  if (flickrRequest()->fetchOAuthAccessTokenWithRequestToken(token, verifier)) {
    // The request token is used up: a second callback with it is refused.
    pendingRequestToken_.clear();
    return true;
  }
  // On a failed start the pending token is kept, so the same callback can be tried again.
  plat::Log::write("VXFlickrSignIn: the access-token exchange could not start");
  flickrRequest()->setSessionInfo("");
  return false;
}

void VXFlickrSignIn::didObtainOAuthAccessToken(flickr::FKFlickrAPIRequest& request, const std::string& token,
                                               const std::string& secret, const std::string&, const std::string&,
                                               const std::string&) {
  // Clearing the issued token first lets hasAccessToken accept the new pair once it is stored.
  issuedRequestToken_.clear();
  setAndStoreFlickrAuthToken(token, secret);
  request.setSessionInfo("");
  // The share resumes only with the camera screen on top; otherwise only the token is stored.
  if (cameraOnTop_ && cameraOnTop_() && resumeShare_) resumeShare_();
}

void VXFlickrSignIn::didCompleteWithResponse(flickr::FKFlickrAPIRequest& request, const plat::Dictionary& response) {
  if (request.sessionInfo() == kCheckTokenStep) {
    auto stat = response.find("stat");
    // A launch check answered with anything but a string "stat" of "ok" forgets the pair; replies
    // to other steps only clear the tag.
    if (stat == response.end() || !stat->second.isString() || stat->second.asString() != "ok")
      setAndStoreFlickrAuthToken("", "");
  }
  request.setSessionInfo("");
}

void VXFlickrSignIn::didFailWithError(flickr::FKFlickrAPIRequest& request, const plat::Error& error) {
  const std::string step = request.sessionInfo();
  // The tag is read before it is cleared because both the refusal check and the report name the
  // failed step.
  if (step == kCheckTokenStep && VXShareFailure::isRefusedSignIn(error)) setAndStoreFlickrAuthToken("", "");
  request.setSessionInfo("");
  const std::string message = VXShareFailure::report("VXFlickrSignIn", step, "Flickr", VXShareStep::SignIn, error);
  kit::VXCommonClass::alertWithMessage(message, "");
}

}  // namespace share
