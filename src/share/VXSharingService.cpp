#include "share/VXSharingService.h"

#include "kit/VXCommonClass.h"
#include "kit/VXScreenRouter.h"
#include "platform/core/Assert.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "share/VXDropboxShareRoad.h"
#include "share/VXFlickrShareRoad.h"
#include "share/VXFlickrSignIn.h"
#include "share/VXShareObject.h"
#include "share/flickr/FKFlickrAPIContext.h"
#include "share/tumblr/TBAPIClient.h"
#include "share/VXSocialView.h"
#include "share/VXTumblrShareRoad.h"
#include "share/dropbox/DRSession.h"

namespace share {

VXSharingService::VXSharingService(std::shared_ptr<VXShareObject> shareObject, tumblr::TBAPIClient* tumblrClient)
    : shareObject_(std::move(shareObject)),
      tumblrClient_(tumblrClient ? *tumblrClient : tumblr::TBAPIClient::sharedInstance()) {
  VX_ASSERT(shareObject_ != nullptr, "VXSharingService: a share object is required");
  std::weak_ptr<VXShareObject> weakObject = shareObject_;
  flickrSignIn_ = VXFlickrSignIn::create([weakObject] {
    if (auto object = weakObject.lock()) object->shareToFlickr();
  });
  flickrRoad_ = VXFlickrShareRoad::create(flickrSignIn_);
  shareObject_->setUploadRoad(VXShareTarget::Flickr, flickrRoad_);
  dropboxRoad_ = VXDropboxShareRoad::create();
  shareObject_->setUploadRoad(VXShareTarget::Dropbox, dropboxRoad_);
  tumblrRoad_ = VXTumblrShareRoad::create(tumblrClient_);
  shareObject_->setUploadRoad(VXShareTarget::Tumblr, tumblrRoad_);
}

VXSharingService::~VXSharingService() {
  cancelUploads();
  for (VXShareTarget target : {VXShareTarget::Dropbox, VXShareTarget::Flickr, VXShareTarget::Tumblr})
    shareObject_->setUploadRoad(target, nullptr);
}

void VXSharingService::cancelUploads() {
  for (ShareUploadRoad* road : {static_cast<ShareUploadRoad*>(flickrRoad_.get()),
                                static_cast<ShareUploadRoad*>(dropboxRoad_.get()),
                                static_cast<ShareUploadRoad*>(tumblrRoad_.get())})
    road->cancel();
}

void VXSharingService::installDropboxSession(const std::string& appKey, const std::string& appSecret,
                                             const std::string& root) {
  dropbox::DRSession::setSharedSession(std::make_shared<dropbox::DRSession>(appKey, appSecret, root));
}

bool VXSharingService::dropboxHandleOpenURL(const std::string& url) {
  auto session = dropbox::DRSession::sharedSession();
  return session && session->handleOpenURL(url);
}

bool VXSharingService::dropboxIsLinked() const {
  auto session = dropbox::DRSession::sharedSession();
  return session && session->isLinked();
}

void VXSharingService::setTumblrConsumerKey(const std::string& key) { tumblrClient_.setOAuthConsumerKey(key); }

void VXSharingService::setTumblrConsumerSecret(const std::string& secret) {
  tumblrClient_.setOAuthConsumerSecret(secret);
}

bool VXSharingService::tumblrHandleOpenURL(const std::string& url) { return tumblrClient_.handleOpenURL(url); }

std::string VXSharingService::flickrOAuthToken() { return flickrSignIn_->flickrContext()->OAuthToken(); }

std::string VXSharingService::flickrSessionInfo() { return flickrSignIn_->sessionInfo(); }

void VXSharingService::setFlickrSessionInfo(const std::string& step) { flickrSignIn_->setSessionInfo(step); }

bool VXSharingService::flickrCallAPIMethodWithGET(const std::string& method) {
  return flickrSignIn_->callAPIMethodWithGET(method);
}

bool VXSharingService::flickrExtractOAuthCallback(const std::string& url, const std::string& callbackBase,
                                                  std::string& token, std::string& verifier) {
  return flickrSignIn_->extractOAuthCallback(url, callbackBase, token, verifier);
}

bool VXSharingService::flickrFetchOAuthAccessToken(const std::string& token, const std::string& verifier) {
  return flickrSignIn_->fetchOAuthAccessToken(token, verifier);
}

void VXSharingService::setCameraOnTop(std::function<bool()> cameraOnTop) {
  flickrSignIn_->setCameraOnTop(std::move(cameraOnTop));
}

void VXSharingService::shareToDropbox() { shareObject_->shareToDropbox(); }

void VXSharingService::showSharePanel(const SharePhoto& photo) {
  plat::Window* window = kit::VXCommonClass::keyWindow();
  if (!window) return;
  // The overlay covers the screen on top (the camera's view), else the window.
  plat::Rect frame = window->bounds();
  if (auto* top = kit::VXScreenRouter::topScreen()) frame = top->view()->bounds();
  auto overlay = std::make_shared<VXSocialView>(frame, shareObject_);
  overlay->setBackgroundColor(plat::Color::clear());
  window->addSubview(overlay);
  shareObject_->setShareImage(photo.image);
  shareObject_->setPoseId(photo.poseId);
  shareObject_->setPgpPath(photo.pgpPath);
  shareObject_->setClipBounds(photo.clipBounds);
  overlay->animationShow();
  overlay_ = overlay;
}

}  // namespace share
