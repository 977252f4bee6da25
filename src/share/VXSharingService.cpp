/*
 * Builds and connects the sharing subsystem. The constructor makes the Flickr sign-in and the
 * three upload roads and wires them into the share object; the destructor cancels and unwires
 * them. startServices gives the services their keys, handleOpenURL routes callback links by
 * prefix, and showSharePanel fills the share object and shows the overlay. The camera-on-top test
 * is read through a shared holder, so the Flickr sign-in and the Dropbox resume see a test set
 * after construction.
 */
#include "share/VXSharingService.h"

#include "kit/VXCommonClass.h"
#include "kit/VXScreenRouter.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/store/Settings.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "share/VXDropboxShareRoad.h"
#include "share/VXFlickrShareRoad.h"
#include "share/VXFlickrSignIn.h"
#include "share/VXShareObject.h"
#include "share/VXSocialView.h"
#include "share/VXTumblrShareRoad.h"
#include "share/dropbox/DRSession.h"
#include "share/tumblr/TBAPIClient.h"

namespace share {

VXSharingService::VXSharingService(std::shared_ptr<VXShareObject> shareObject, tumblr::TBAPIClient* tumblrClient)
    : shareObject_(std::move(shareObject)),
      tumblrClient_(tumblrClient ? *tumblrClient : tumblr::TBAPIClient::sharedInstance()),
      cameraOnTop_(std::make_shared<std::function<bool()>>()) {
  VX_ASSERT(shareObject_ != nullptr, "VXSharingService: a share object is required");
  std::weak_ptr<VXShareObject> object = shareObject_;
  // The sign-in resumes the Flickr share. It holds the share object weakly, so the callback does
  // not keep it alive.
  flickrSignIn_ = VXFlickrSignIn::create([object] {
    if (auto o = object.lock()) o->shareToFlickr();
  });
  // Captures the holder, not its current contents, so a later setCameraOnTop still reaches the
  // sign-in.
  flickrSignIn_->setCameraOnTop([holder = cameraOnTop_] { return *holder && (*holder)(); });
  dropboxRoad_ = VXDropboxShareRoad::create();
  flickrRoad_ = VXFlickrShareRoad::create(flickrSignIn_);
  tumblrRoad_ = VXTumblrShareRoad::create(tumblrClient_);
  shareObject_->setUploadRoad(VXShareTarget::Dropbox, dropboxRoad_);
  shareObject_->setUploadRoad(VXShareTarget::Flickr, flickrRoad_);
  shareObject_->setUploadRoad(VXShareTarget::Tumblr, tumblrRoad_);
}

VXSharingService::~VXSharingService() {
  // Uploads are stopped first; only then are the roads taken off the share object.
  cancelUploads();
  for (auto target : {VXShareTarget::Dropbox, VXShareTarget::Flickr, VXShareTarget::Tumblr})
    shareObject_->setUploadRoad(target, nullptr);
}

void VXSharingService::cancelUploads() {
  dropboxRoad_->cancel();
  flickrRoad_->cancel();
  tumblrRoad_->cancel();
}

bool VXSharingService::hasWorkUnderWay() const {
  return dropboxRoad_->isUnderWay() || flickrRoad_->isUnderWay() || tumblrRoad_->isUnderWay();
}

void VXSharingService::startServices() {
  // Runs first, before any road can start, as removeLeftoverCopies requires.
  VXShareObject::removeLeftoverCopies();
  auto& settings = plat::Settings::shared();
  dropbox::DRSession::setSharedSession(std::make_shared<dropbox::DRSession>(
      settings.value("DropboxAppKey"), settings.value("DropboxAppSecret"), "dropbox"));
  flickrSignIn_->checkStoredToken();
  tumblrClient_.setOAuthConsumerKey(settings.value("TumblrConsumerKey"));
  tumblrClient_.setOAuthConsumerSecret(settings.value("TumblrConsumerSecret"));
}

std::optional<bool> VXSharingService::handleOpenURL(const std::string& url) {
  // Prefixes are checked in order and case matters. A link that matches none gives nullopt,
  // meaning it is not this service's.
  if (url.starts_with("db-")) return handleDropboxURL(url);
  if (url.starts_with("tumblr://")) return tumblrClient_.handleOpenURL(url);
  if (url.starts_with("vivoruvi://")) return flickrSignIn_->handleOpenURL(url);
  return std::nullopt;
}

// False when the session refuses the URL (a link this process did not start).
bool VXSharingService::handleDropboxURL(const std::string& url) {
  auto session = dropbox::DRSession::sharedSession();
  // Returns true whenever the session takes the URL, linked or not. The share resumes only if
  // linking worked and the camera screen is on top.
  if (!session || !session->handleOpenURL(url)) return false;
  if (session->isLinked()) {
    plat::Log::write("App linked successfully!");
    if (cameraOnTop()) shareObject_->shareToDropbox();
  }
  return true;
}

void VXSharingService::setCameraOnTop(std::function<bool()> cameraOnTop) { *cameraOnTop_ = std::move(cameraOnTop); }

void VXSharingService::showSharePanel(const SharePhoto& photo) {
  plat::Window* window = kit::VXCommonClass::keyWindow();
  if (!window) return;
  // The overlay covers the screen on top (the camera's view), else the window.
  plat::Rect frame = window->bounds();
  // The top screen's view bounds are used when there is one, else the window's.
  if (auto* top = kit::VXScreenRouter::topScreen()) frame = top->view()->bounds();
  auto overlay = std::make_shared<VXSocialView>(frame, shareObject_);
  overlay->setBackgroundColor(plat::Color::clear());
  window->addSubview(overlay);
  // The share object is filled after the overlay is added but before it animates in; a tile tap
  // reads these values.
  shareObject_->setShareImage(photo.image);
  shareObject_->setPoseId(photo.poseId);
  shareObject_->setPgpPath(photo.pgpPath);
  shareObject_->setClipBounds(photo.clipBounds);
  overlay->animationShow();
  // Held weakly, so the overlay goes away when the window drops it.
  overlay_ = overlay;
}

}  // namespace share
