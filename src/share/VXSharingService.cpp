#include "share/VXSharingService.h"

#include "kit/VXCommonClass.h"
#include "kit/VXScreenRouter.h"
#include "platform/core/Assert.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "share/PhotoService.h"
#include "share/ShareUploadRoad.h"
#include "share/VXDropboxService.h"
#include "share/VXFlickrService.h"
#include "share/VXShareObject.h"
#include "share/VXSocialView.h"
#include "share/VXTumblrService.h"
#include "share/tumblr/TBAPIClient.h"

namespace share {

VXSharingService::VXSharingService(std::shared_ptr<VXShareObject> shareObject, tumblr::TBAPIClient* tumblrClient)
    : shareObject_(std::move(shareObject)), cameraOnTop_(std::make_shared<std::function<bool()>>()) {
  VX_ASSERT(shareObject_ != nullptr, "VXSharingService: a share object is required");
  auto cameraOnTop = [holder = cameraOnTop_] { return *holder && (*holder)(); };
  // The photo services, in the order of their start-ups.
  registerService(std::make_shared<VXDropboxService>(shareObject_, cameraOnTop));
  registerService(std::make_shared<VXFlickrService>(shareObject_, cameraOnTop));
  registerService(
      std::make_shared<VXTumblrService>(tumblrClient ? *tumblrClient : tumblr::TBAPIClient::sharedInstance()));
}

VXSharingService::~VXSharingService() {
  cancelUploads();
  for (const auto& service : registry_.services()) shareObject_->setUploadRoad(service->target(), nullptr);
}

void VXSharingService::cancelUploads() {
  for (const auto& service : registry_.services())
    if (auto road = service->road()) road->cancel();
}

bool VXSharingService::hasWorkUnderWay() const {
  for (const auto& service : registry_.services())
    if (auto road = service->road(); road && road->isUnderWay()) return true;
  return false;
}

void VXSharingService::registerService(std::shared_ptr<PhotoService> service) {
  shareObject_->setUploadRoad(service->target(), service->road());
  registry_.add(std::move(service));
}

void VXSharingService::startServices() {
  for (const auto& service : registry_.services()) service->start();
}

std::optional<bool> VXSharingService::handleOpenURL(const std::string& url) {
  PhotoService* service = registry_.serviceForURL(url);
  if (!service) return std::nullopt;
  return service->handleOpenURL(url);
}

void VXSharingService::setCameraOnTop(std::function<bool()> cameraOnTop) { *cameraOnTop_ = std::move(cameraOnTop); }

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
