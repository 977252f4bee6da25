// The camera screen's side of the result screen: VXCameraResultScreen shows,
// stamps, saves and shares the photo; here the screen answers what it asks
// (its views, the photo's circumstances) and gets ready to shoot again when
// the photo is gone. Main thread.
#include "camera/VXCameraCapture.h"
#include "camera/VXCameraResultScreen.h"
#include "camera/VXiOS7CameraController.h"
#include "camera/detail/CameraText.h"
#include "kit/VXCommonClass.h"
#include "kit/VXZoomButton.h"
#include "pix/PixImage.h"
#include "pix/PixImageConversion.h"
#include "pix/PixStillCamera.h"
#include "platform/gfx/Image.h"
#include "pose/packs/VXCardObject.h"

namespace camera {

using detail::cameraText;

// All of these forward unchanged to the result screen; result_ is dereferenced without a check, so
// it must exist before any of them is called.
void VXiOS7CameraController::addImageFrameView() { result_->addImageFrameView(); }
void VXiOS7CameraController::showSharePhoto() { result_->showSharePhoto(); }
void VXiOS7CameraController::addStartView(int count) { result_->addStartView(count); }
void VXiOS7CameraController::processWatermark() { result_->processWatermark(); }
void VXiOS7CameraController::savePhoto() { result_->savePhoto(); }
void VXiOS7CameraController::savePhotoFinish(const std::optional<plat::Error>& error) { result_->savePhotoFinish(error); }
void VXiOS7CameraController::shareToSocial() { result_->shareToSocial(); }
void VXiOS7CameraController::shareBackAction() { result_->shareBackAction(); }
void VXiOS7CameraController::startPlaySound(bool play) { result_->startPlaySound(play); }

bool VXiOS7CameraController::watermarkEnable() const { return result_->watermarkEnable(); }
bool VXiOS7CameraController::watermarkProcessed() const { return result_->watermarkProcessed(); }
const std::shared_ptr<plat::Image>& VXiOS7CameraController::rawImage() const { return result_->rawImage(); }
const std::shared_ptr<plat::Image>& VXiOS7CameraController::shareImage() const { return result_->shareImage(); }
const std::shared_ptr<plat::ImageView>& VXiOS7CameraController::photoImageView() const {
  return result_->photoImageView();
}
const std::shared_ptr<plat::ImageView>& VXiOS7CameraController::frameImageView() const {
  return result_->frameImageView();
}
const std::shared_ptr<VXStarView>& VXiOS7CameraController::scoreView() const { return result_->scoreView(); }
std::optional<std::string> VXiOS7CameraController::lastSavedPhoto() const { return result_->lastSavedPhoto(); }

// These answer the result screen's view queries. The canvas is the root view and the top bar may
// be null, but the bottom bar and the preview are dereferenced and must exist.
plat::View& VXiOS7CameraController::resultCanvas() { return *view(); }
plat::View* VXiOS7CameraController::resultTopBar() { return groupTop_.get(); }
plat::View& VXiOS7CameraController::resultBottomBar() { return *groupBottom_; }
plat::View& VXiOS7CameraController::resultPreview() { return *pixImageView_; }
// The flag is ignored; the preview re-checks its face gate whenever the result screen shows or
// hides it.
void VXiOS7CameraController::resultPreviewShown(bool) { pixImageView_->updateFaceGate(); }

// Snapshot of the photo's circumstances. poseId is empty when there is no card or the card has no
// psId. pgpPath keeps its default when there is no preview. flashName always comes from the back
// flash, even for a front-camera shot.
VXCameraPhotoFacts VXiOS7CameraController::photoFacts() const {
  VXCameraPhotoFacts facts;
  facts.filterType = settings_.filterType;
  facts.library = imageFromLibrary_;
  facts.frontCamera = cameraMode_ == VXCameraMode::Front;
  facts.flashName = settings_.backFlashName();
  auto card = currentCard();
  facts.poseId = card && card->psId() ? *card->psId() : "";
  if (pixImageView_) facts.pgpPath = pixImageView_->getPoseFilePath(poses_.cameraPoseIndex());
  facts.orientation = takePictureOrient_;
  return facts;
}

// The selfie is cleared and the photo dropped before the preview is reoriented to the icon
// orientation. Then the back flash mode is restored (leaving the torch alone), and only after that
// are the shutter and controls enabled again.
void VXiOS7CameraController::backToCapture() {
  if (capture_) capture_->clearSelfPortrait();
  result_->clearPhoto();
  pixImageView_->onOrientationChanged(takeIconOrient_);
  switchFlashMode(settings_.backFlashMode, VXFlashMode::LeaveTorch);
  setShutterEnabled(true);
  enableAllControls(true);
}

// The rate gate comes first: while checkPoseRate holds, the rate alert is shown instead and
// nothing is confirmed.
void VXiOS7CameraController::confirmPhotoFromLib() {
  if (checkPoseRate()) {
    rateUsOnAppstore();
    return;
  }
  auto processed = pixImageView_->getProcessedImage();
  // A missing or empty pipeline output only raises an alert, and the controls are left as they
  // were.
  if (!processed || processed->empty()) {
    kit::VXCommonClass::alertWithMessage(cameraText("Couldn't take the photo. Please try again."), "");
    return;
  }
  // The preview's current processed output becomes the raw photo, and controls are disabled before
  // the share view opens.
  result_->setRawImage(pix::imageFromPixImage(*processed));
  enableAllControls(false);
  showSharePhoto();
}

}  // namespace camera
