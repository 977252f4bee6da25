// The camera screen's side of pose selection: the card itself is chosen and
// remembered by VXCameraPoseSelection; here the preview and the shutter
// follow it, the pose picker is opened and the rate prompt is shown. Main
// thread.
#include "analytics/AnalyticsEvents.h"
#include "camera/VXiOS7CameraController.h"
#include "camera/detail/CameraText.h"
#include "kit/RatePrompt.h"
#include "kit/VXCustomAlterView.h"
#include "kit/VXZoomButton.h"
#include "picker/VXSelectPoseViewController.h"
#include "pix/PixStillCamera.h"
#include "platform/core/Format.h"
#include "platform/store/Bundle.h"
#include "pose/packs/VXCardObject.h"

namespace camera {

using detail::bundleName;
using detail::cameraText;

// Both accessors forward to the pose selection, which owns the card list and the current card.
const pose::VXCardList& VXiOS7CameraController::localCards() const { return poses_.localCards(); }

std::shared_ptr<pose::VXCardObject> VXiOS7CameraController::currentCard() const { return poses_.currentCard(); }

// The selection is restored first, so the shutter image is chosen from the restored card. The
// camera is switched to front only when the selection asks for it; otherwise the current mode is
// kept.
void VXiOS7CameraController::initPose() {
  poses_.initPose();
  changeCameraImage();
  if (poses_.wantsFrontCamera()) cameraMode_ = VXCameraMode::Front;
}

// The second argument is ignored. The shutter image is redrawn only when the selection reports
// that the index actually changed.
void VXiOS7CameraController::setCameraPoseIndex(int index, int) {
  if (poses_.setCameraPoseIndex(index)) changeCameraImage();
}

// When the selection rejects the path, nothing changes. Otherwise the preview gets the selection's
// index together with the full local list, so its poses match the chosen card.
void VXiOS7CameraController::selectPackCard(const std::string& pgpPath) {
  if (!poses_.selectPackCard(pgpPath)) return;
  if (pixImageView_) pixImageView_->setCurrentPoses(poses_.cameraPoseIndex(), localCards());
  changeCameraImage();
}

// After a download is accepted, the preview starts again at index 0 of the new local list.
void VXiOS7CameraController::downloadPackFinished(const pose::VXCardList& cards) {
  if (!poses_.downloadPackFinished(cards)) return;
  if (pixImageView_) pixImageView_->setCurrentPoses(0, localCards());
  changeCameraImage();
}

// Forwards to the selection's static saver; no state of this controller is read or changed.
void VXiOS7CameraController::saveCameraPosePath(const std::optional<std::string>& path,
                                                const std::optional<std::string>& productId) {
  VXCameraPoseSelection::saveCameraPosePath(path, productId);
}

// The countdown is stopped and capture paused before the picker is pushed; resumeCamera is the
// matching call that restarts capture.
void VXiOS7CameraController::clickPoseGroup() {
  stopDownCount();
  if (stillCamera_) stillCamera_->pauseCameraCapture();
  pushInViewController(std::make_shared<VXSelectPoseViewController>(), true);
}

void VXiOS7CameraController::resumeCamera() {
  if (stillCamera_) stillCamera_->resumeCameraCapture();
}

bool VXiOS7CameraController::checkPoseRate() const { return poses_.checkPoseRate(); }

// The controller becomes its own alert delegate through an aliasing shared_ptr built from
// shared_from_this, so it must already be owned by a shared_ptr. The tap is answered in
// customAlertView.
void VXiOS7CameraController::rateUsOnAppstore() {
  auto alert = kit::VXCustomAlterView::create(
      "", cameraText("Rate us can unlock it free."), true,
      std::shared_ptr<kit::VXCustomAlterViewDelegate>(shared_from_this(), static_cast<kit::VXCustomAlterViewDelegate*>(this)));
  alert->addButtonWithTitle1(
      plat::format(cameraText("Rate %@"), bundleName()));
  alert->show();
}

// Only button index 0 acts; every other index is ignored.
void VXiOS7CameraController::customAlertView(kit::VXCustomAlterView&, int clickedButtonAtIndex) {
  if (clickedButtonAtIndex != 0) return;
  analytics::analyticsEvents()->logEvent("Rate & Get Free");
  // The delegate is passed as a weak_ptr, so the rate prompt never keeps the controller alive.
  // Both the shared instance and the class-level delegate are set before rateApp runs.
  std::weak_ptr<kit::RatePromptDelegate> delegate =
      std::shared_ptr<kit::RatePromptDelegate>(shared_from_this(), static_cast<kit::RatePromptDelegate*>(this));
  kit::RatePrompt::sharedInstance().setDelegateInstance(delegate);
  kit::RatePrompt::setDelegate(delegate);
  kit::RatePrompt::rateApp();
}

void VXiOS7CameraController::ratePromptDidDismissModalView(kit::RatePrompt&, bool) { changeCameraImage(); }

void VXiOS7CameraController::changeCameraImage() {
  // A library picture is confirmed with confirmBt_, and a live shot uses takePictureButton_. The
  // name is stored even when that button is null.
  auto* shutter = imageFromLibrary_ ? confirmBt_.get() : takePictureButton_.get();
  shutterImageName_ = poses_.shutterImageName(imageFromLibrary_);
  if (shutter) setButtonImage(*shutter, shutterImageName_);
}

}  // namespace camera
