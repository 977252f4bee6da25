// Which pose card the camera screen shoots with, how it is remembered across
// launches ("cameraPosePath", "cameraProductId"), the hand-offs with the pose
// picker and downloads, and the rate gate on rate-to-unlock cards. Main thread.
#include "analytics/AnalyticsEvents.h"
#include "camera/VXiOS7CameraController.h"
#include "camera/detail/CameraText.h"
#include "kit/RatePrompt.h"
#include "kit/VXCustomAlterView.h"
#include "kit/VXZoomButton.h"
#include "picker/VXSelectPoseViewController.h"
#include "pix/PixStillCamera.h"
#include "platform/core/Format.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"
#include "pose/packs/VXCardObject.h"
#include "pose/packs/VXMyPackObject.h"
#include "pose/packs/VXStoreLayout.h"

namespace camera {

using detail::bundleName;
using detail::cameraText;

namespace {
constexpr const char* kPosePathKey = "cameraPosePath";
constexpr const char* kProductIdKey = "cameraProductId";
}  // namespace

const pose::VXCardList& VXiOS7CameraController::localCards() const {
  static const pose::VXCardList kNone;
  const auto& cards = pose::VXMyPackObject::sharedInstance().localCardsArray();
  return cards ? *cards : kNone;
}

std::shared_ptr<pose::VXCardObject> VXiOS7CameraController::currentCard() const {
  const auto& cards = localCards();
  if (cameraPoseIndex_ < 0 || cameraPoseIndex_ >= static_cast<int>(cards.size())) return nullptr;
  return cards[static_cast<size_t>(cameraPoseIndex_)];
}

void VXiOS7CameraController::initPose() {
  cameraPoseIndex_ = -1;
  const auto stored = plat::UserDefaults::standard().stringForKey(kPosePathKey);
  const auto& cards = localCards();
  int firstBuiltIn = -1;
  if (stored && !stored->empty()) {
    for (size_t i = 0; i < cards.size() && cameraPoseIndex_ < 0; ++i) {
      const auto& path = cards[i]->pgpPath();
      if (path && *path == *stored) {
        if (pose::VXStoreLayout::hasBundlePrefix(*path)) {
          cameraPoseIndex_ = static_cast<int>(i);
        } else {
          // A stored path is outside input: it must stay inside the store folder.
          auto file = pose::VXStoreLayout::storeFilePath(*path);
          if (file && plat::fileExists(*file)) cameraPoseIndex_ = static_cast<int>(i);
        }
        if (cameraPoseIndex_ >= 0) break;
      }
      if (firstBuiltIn < 0 && path && pose::VXStoreLayout::hasBundlePrefix(*path)) firstBuiltIn = static_cast<int>(i);
    }
  }
  if (cameraPoseIndex_ < 0) {
    if (firstBuiltIn < 0) {
      for (size_t i = 0; i < cards.size() && firstBuiltIn < 0; ++i)
        if (cards[i]->pgpPath() && pose::VXStoreLayout::hasBundlePrefix(*cards[i]->pgpPath()))
          firstBuiltIn = static_cast<int>(i);
    }
    setCameraPoseIndex(firstBuiltIn >= 0 ? firstBuiltIn : 0, 0);
  }
  if (auto card = currentCard(); card && card->front() == std::optional<std::string>("true")) cameraMode_ = VXCameraMode::Front;
}

void VXiOS7CameraController::setCameraPoseIndex(int index, int) {
  const auto& cards = localCards();
  if (index < 0 || index >= static_cast<int>(cards.size())) return;
  cameraPoseIndex_ = index;
  const auto& card = cards[static_cast<size_t>(index)];
  saveCameraPosePath(card->pgpPath(), card->productId());
  changeCameraImage();
}

void VXiOS7CameraController::selectPackCard(const std::string& pgpPath) {
  const auto& cards = localCards();
  for (size_t i = 0; i < cards.size(); ++i) {
    if (cards[i]->pgpPath() != std::optional<std::string>(pgpPath)) continue;
    cameraPoseIndex_ = static_cast<int>(i);
    if (pixImageView_) pixImageView_->setCurrentPoses(cameraPoseIndex_, cards);
    saveCameraPosePath(cards[i]->pgpPath(), cards[i]->productId());
    changeCameraImage();
    return;
  }
}

void VXiOS7CameraController::downloadPackFinished(const pose::VXCardList& cards) {
  if (cards.empty() || localCards().empty()) return;
  cameraPoseIndex_ = 0;
  if (pixImageView_) pixImageView_->setCurrentPoses(0, localCards());
  changeCameraImage();
}

void VXiOS7CameraController::saveCameraPosePath(const std::optional<std::string>& path,
                                                const std::optional<std::string>& productId) {
  auto& defaults = plat::UserDefaults::standard();
  if (path) defaults.setObject(plat::Value(*path), kPosePathKey);
  else defaults.removeObjectForKey(kPosePathKey);
  if (productId) defaults.setObject(plat::Value(*productId), kProductIdKey);
  else defaults.removeObjectForKey(kProductIdKey);
  defaults.synchronize();
}

void VXiOS7CameraController::clickPoseGroup() {
  stopDownCount();
  if (stillCamera_) stillCamera_->pauseCameraCapture();
  pushInViewController(std::make_shared<VXSelectPoseViewController>(), true);
}

void VXiOS7CameraController::resumeCamera() {
  if (stillCamera_) stillCamera_->resumeCameraCapture();
}

bool VXiOS7CameraController::checkPoseRate() const {
  if (kit::RatePrompt::sharedInstance().userHasRatedCurrentVersion()) return false;
  auto card = currentCard();
  return card && card->rate() == std::optional<std::string>("true");
}

void VXiOS7CameraController::rateUsOnAppstore() {
  auto alert = kit::VXCustomAlterView::create(
      "", cameraText("Rate us can unlock it free."), true,
      std::shared_ptr<kit::VXCustomAlterViewDelegate>(shared_from_this(), static_cast<kit::VXCustomAlterViewDelegate*>(this)));
  alert->addButtonWithTitle1(
      plat::format(cameraText("Rate %@"), bundleName()));
  alert->show();
}

void VXiOS7CameraController::customAlertView(kit::VXCustomAlterView&, int clickedButtonAtIndex) {
  if (clickedButtonAtIndex != 0) return;
  analytics::analyticsEvents()->logEvent("Rate & Get Free");
  std::weak_ptr<kit::RatePromptDelegate> delegate =
      std::shared_ptr<kit::RatePromptDelegate>(shared_from_this(), static_cast<kit::RatePromptDelegate*>(this));
  kit::RatePrompt::sharedInstance().setDelegateInstance(delegate);
  kit::RatePrompt::setDelegate(delegate);
  kit::RatePrompt::rateApp();
}

void VXiOS7CameraController::ratePromptDidDismissModalView(kit::RatePrompt&, bool) { changeCameraImage(); }

void VXiOS7CameraController::changeCameraImage() {
  auto* shutter = imageFromLibrary_ ? confirmBt_.get() : takePictureButton_.get();
  shutterImageName_ = checkPoseRate() ? "camera_lock.png" : imageFromLibrary_ ? "import_ok.png" : "camera_shoot.png";
  if (shutter) setButtonImage(*shutter, shutterImageName_);
}

}  // namespace camera
