#include "app/VXOpenURLRouter.h"

#include "platform/core/Log.h"

namespace app {

namespace {
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

VXOpenURLRouter::VXOpenURLRouter(std::shared_ptr<share::SharingService> sharing, std::function<bool()> cameraOnTop)
    : sharing_(std::move(sharing)), cameraOnTop_(std::move(cameraOnTop)) {}

bool VXOpenURLRouter::openURL(const std::string& url) {
  if (startsWith(url, "db-")) return openDropbox(url);
  if (startsWith(url, "tumblr://")) return sharing_->tumblrHandleOpenURL(url);
  if (startsWith(url, "vivoruvi://")) return openFlickr(url);
  return true;
}

bool VXOpenURLRouter::openDropbox(const std::string& url) {
  if (!sharing_->dropboxHandleOpenURL(url)) return false;
  if (sharing_->dropboxIsLinked()) {
    plat::Log::write("App linked successfully!");
    if (cameraOnTop_ && cameraOnTop_()) sharing_->shareToDropbox();
  }
  return true;
}

bool VXOpenURLRouter::openFlickr(const std::string& url) {
  if (!sharing_->flickrSessionInfo().empty()) {
    plat::Log::write("Already running some other request");
    return true;
  }
  std::string token, verifier;
  if (!sharing_->flickrExtractOAuthCallback(url, kFlickrCallbackBase, token, verifier)) {
    // The query may carry a token and verifier: only the address before it is logged.
    plat::logf("Cannot obtain token/secret from URL: %@", url.substr(0, url.find('?')));
    return false;
  }
  sharing_->setFlickrSessionInfo(kFlickrGetAccessTokenStep);
  sharing_->flickrFetchOAuthAccessToken(token, verifier);
  return true;
}

}  // namespace app
