/*
 * Builds the Flickr service. The constructor makes the sign-in state with a callback that re-runs
 * the share object's Flickr share, gives it the camera-on-top test, and makes the road over that
 * same sign-in, so both share one context and token pair. start() checks a stored token at launch,
 * and handleOpenURL() turns a callback into the access-token exchange.
 */
#include "share/VXFlickrService.h"

#include "platform/core/Log.h"
#include "share/VXFlickrShareRoad.h"
#include "share/VXFlickrSignIn.h"
#include "share/VXFlickrSteps.h"
#include "share/VXShareObject.h"
#include "share/flickr/FKFlickrAPIContext.h"

namespace share {

VXFlickrService::VXFlickrService(std::weak_ptr<VXShareObject> shareObject, std::function<bool()> cameraOnTop) {
  // The lambda holds the share object weakly, so a resume after the object is gone does nothing.
  signIn_ = VXFlickrSignIn::create([shareObject] {
    if (auto object = shareObject.lock()) object->shareToFlickr();
  });
  signIn_->setCameraOnTop(std::move(cameraOnTop));
  road_ = VXFlickrShareRoad::create(signIn_);
}

VXFlickrService::~VXFlickrService() { road_->cancel(); }

std::shared_ptr<ShareUploadRoad> VXFlickrService::road() const { return road_; }

void VXFlickrService::start() {
  if (signIn_->flickrContext()->OAuthToken().empty()) return;
  signIn_->setSessionInfo(kCheckTokenStep);
  signIn_->callAPIMethodWithGET("flickr.test.login");
}

bool VXFlickrService::handleOpenURL(const std::string& url) {
  if (!signIn_->sessionInfo().empty()) {
    plat::Log::write("Already running some other request");
    return true;
  }
  std::string token, verifier;
  if (!signIn_->extractOAuthCallback(url, kFlickrCallbackURL, token, verifier)) {
    // The query may carry a token and verifier: only the address before it is logged.
    plat::logf("Cannot obtain token/secret from URL: %@", url.substr(0, url.find('?')));
    return false;
  }
  signIn_->setSessionInfo(kGetAccessTokenStep);
  signIn_->fetchOAuthAccessToken(token, verifier);
  return true;
}

}  // namespace share
