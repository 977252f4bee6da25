#include "share/VXSharingService.h"

#include "kit/VXCommonClass.h"
#include "kit/VXScreenRouter.h"
#include "platform/core/Assert.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "share/VXShareObject.h"
#include "share/VXSocialView.h"

namespace share {

VXSharingService::VXSharingService(std::shared_ptr<VXShareObject> shareObject) : shareObject_(std::move(shareObject)) {
  VX_ASSERT(shareObject_ != nullptr, "VXSharingService: a share object is required");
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
