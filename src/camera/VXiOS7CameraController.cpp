// The camera screen's set-up, capture session, flash and torch modes, camera
// switch, filter chooser hand-off, first-run tips, icon rotation, remembered
// settings and lifecycle. Main thread.
#include "camera/VXiOS7CameraController.h"
#include "camera/detail/CameraText.h"

#include <cmath>

#include "camera/VXCameraCapture.h"
#include "camera/VXCameraFlash.h"
#include "camera/VXCameraGeometry.h"
#include "camera/VXCameraResultScreen.h"
#include "camera/VXFliterScrollView.h"
#include "camera/VXScreenFlash.h"
#include "camera/VXSelfTimer.h"
#include "camera/VXStarView.h"
#include "camera/VXiOS7DownNumber.h"
#include "kit/VXBorderButton.h"
#include "kit/VXBundleImage.h"
#include "kit/VXCommonClass.h"
#include "kit/VXScreenRouter.h"
#include "kit/VXZoomButton.h"
#include "pix/PixContext.h"
#include "pix/PixPicture.h"
#include "pix/PixImageConversion.h"
#include "pix/PixStillCamera.h"
#include "platform/core/Format.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "pose/packs/VXMyPackObject.h"
#include "share/VXShareProgressView.h"

namespace camera {

using detail::bundleName;
using detail::cameraText;

namespace {

// A library photo at its working size, upright (the album's photos are
// stored upright, so only the size can change).
std::shared_ptr<plat::Image> libraryImage(const std::shared_ptr<plat::Image>& image) {
  // A null image gives null.
  if (!image) return nullptr;
  const VXPixelSize target = VXCameraGeometry::libraryTargetSize(image->width(), image->height());
  // Only the width is compared: an image already at its target width is returned as it is, not
  // copied.
  if (target.width == image->width()) return image;
  plat::GraphicsContext gc(plat::Size{double(target.width), double(target.height)}, 1.0, /*opaque=*/true);
  gc.setInterpolationQuality(plat::InterpolationQuality::High);
  gc.drawImage(plat::Rect(0, 0, target.width, target.height), *image);
  return gc.makeImage();
}

}  // namespace

// The plain constructor is camera mode; `initWithImage` takes the library path.
VXiOS7CameraController::VXiOS7CameraController(VXCameraServices services) : VXiOS7CameraController(std::move(services), false) {}

VXiOS7CameraController::VXiOS7CameraController(VXCameraServices services, bool library)
    : services_(std::move(services)), imageFromLibrary_(library) {
  // Missing services are filled with defaults: the shared progress view and the saved-photos
  // album.
  if (!services_.progress) services_.progress = share::VXShareProgressView::sharedInstance();
  if (!services_.album) services_.album = std::make_shared<plat::PhotoAlbum>(plat::PhotoAlbum::savedPhotos());
  slowDevice_ = kit::VXCommonClass::isSlowDevice();
  // Both orientations start from the device's current one; `loadView` then sets the icon
  // orientation back to 1.
  takeIconOrient_ = takePictureOrient_ =
      VXCameraGeometry::normalisedOrientation(static_cast<int>(plat::Device::current().orientation()));
  initPose();
  // The watermark is on unless the defaults key turning it off is set.
  result_ = VXCameraResultScreen::create(*this, plat::RunLoop::main(),
                                         {services_.progress, services_.sharing, services_.album},
                                         !plat::UserDefaults::standard().boolForKey(kWaterMarkOffKey));
  // The settings must be read here because `loadView` uses the filter type and flash modes.
  readCameraParameter();
}

std::shared_ptr<VXiOS7CameraController> VXiOS7CameraController::initWithImage(const std::shared_ptr<plat::Image>& image,
                                                                              VXCameraServices services) {
  auto screen = std::shared_ptr<VXiOS7CameraController>(new VXiOS7CameraController(std::move(services), true));
  // The library photo is staged in the result screen so that `loadView` can size the preview and
  // feed the filter chain; `loadView` then clears it.
  screen->result_->setRawImage(libraryImage(image));
  return screen;
}

VXiOS7CameraController::~VXiOS7CameraController() {
  // The observer is dropped first, so no orientation change arrives while the rest is torn down.
  orientationObserver_.reset();
  // This ends the notifications started in `observeDeviceOrientation`, and only if the device is
  // still alive.
  if (auto device = orientationDevice_.lock()) device->endGeneratingDeviceOrientationNotifications();
  // The capture's guard, delayed steps and screen flash go with it.
  capture_.reset();
  // The camera is stopped before the preview is detached from it.
  if (stillCamera_) stillCamera_->stopCameraCapture();
  if (pixImageView_) {
    pixImageView_->resetFilterResource();
    pixImageView_->setStillCamera(nullptr, cameraMode_);
    pixImageView_->setStillImageSource(nullptr);
  }
}

void VXiOS7CameraController::observeDeviceOrientation() {
  // A live device pointer means observation is already running, so a second call adds no second
  // observer.
  if (orientationDevice_.lock()) return;
  plat::Device& device = plat::Device::current();
  orientationDevice_ = device.weak_from_this();
  std::weak_ptr<VXiOS7CameraController> weak = weakSelf();
  std::weak_ptr<plat::Device> weakDevice = orientationDevice_;
  auto& center = plat::NotificationCenter::defaultCenter();
  orientationObserver_ = plat::ObserverHandle(
      center, center.addObserver(plat::kDeviceOrientationDidChangeNotification, &device,
                                 [weak, weakDevice](const plat::Notification&) {
                                   auto self = weak.lock();
                                   auto turned = weakDevice.lock();
                                   // The change is handled only while both the controller and the
                                   // device still exist.
                                   if (self && turned) self->onOrientationChanged(static_cast<int>(turned->orientation()));
                                 }));
  // Notifications are turned on after the observer is in place, so the first change is not missed.
  device.beginGeneratingDeviceOrientationNotifications();
}

std::weak_ptr<VXiOS7CameraController> VXiOS7CameraController::weakSelf() {
  // This needs a shared_ptr that owns the controller; without one, `shared_from_this` throws
  // `std::bad_weak_ptr`.
  return std::static_pointer_cast<VXiOS7CameraController>(shared_from_this());
}

plat::DelayedCall VXiOS7CameraController::after(double seconds, Step step) {
  return plat::RunLoop::main().performAfter<VXiOS7CameraController>(seconds, weakSelf(), std::move(step));
}

std::shared_ptr<plat::Timer> VXiOS7CameraController::timer(double seconds, bool repeats, Step step) {
  std::weak_ptr<VXiOS7CameraController> weak = weakSelf();
  return plat::RunLoop::main().scheduleTimer(seconds, repeats, [weak, step](plat::Timer&) {
    // A tick after the controller is gone runs nothing.
    if (auto self = weak.lock()) step(*self);
  });
}

std::shared_ptr<VXSelfTimer> VXiOS7CameraController::makeSelfTimer() {
  std::weak_ptr<VXiOS7CameraController> weak = weakSelf();
  VXSelfTimer::Host host;
  host.locked = [weak] {
    auto self = weak.lock();
    // A controller that is gone counts as locked, so a stray hold cannot arm.
    return !self || self->checkPoseRate();
  };
  host.fired = [weak] {
    auto self = weak.lock();
    // The capture decides whether a photo can be taken; without one, the countdown's end does
    // nothing.
    if (self && self->capture_) self->capture_->selfTimerFired();
  };
  host.bottomBarTop = [weak] {
    auto self = weak.lock();
    return self ? self->bottomBarTop() : 0.0;
  };
  host.topBarBottom = [weak] {
    auto self = weak.lock();
    // The fallbacks match `bottomBarTop` and `topBarBottom` when a bar is missing, and 1 is
    // portrait.
    return self ? self->topBarBottom() : 58.0;
  };
  host.orientation = [weak] {
    auto self = weak.lock();
    return self ? self->takeIconOrient_ : 1;
  };
  return VXSelfTimer::create(plat::RunLoop::main(), view(), std::move(host));
}

bool VXiOS7CameraController::downCountState() const { return selfTimer_ && selfTimer_->downCountState(); }
int VXiOS7CameraController::downCountLeftTime() const { return selfTimer_ ? selfTimer_->downCountLeftTime() : 0; }
std::shared_ptr<VXiOS7DownNumber> VXiOS7CameraController::currentNumber() const {
  return selfTimer_ ? selfTimer_->currentNumber() : nullptr;
}

std::string VXiOS7CameraController::getBestSession(bool slowDevice) {
  // Slow devices capture at 640×480; others use the photo preset.
  return slowDevice ? plat::kCaptureSessionPreset640x480 : plat::kCaptureSessionPresetPhoto;
}

std::shared_ptr<pix::PixStillCamera> VXiOS7CameraController::makeStillCamera() const {
  auto camera = pix::PixStillCamera::create(
      getBestSession(slowDevice_), cameraMode_ == VXCameraMode::Front ? plat::CaptureDevicePosition::Front : plat::CaptureDevicePosition::Back);
  // Null when no camera can be opened; callers then run without a camera.
  if (!camera) return nullptr;
  camera->setHorizontallyMirrorFrontFacingCamera(true);
  camera->setOutputImageOrientation(pix::PixInterfaceOrientationPortrait);
  camera->setFrameRate(20);
  return camera;
}

std::shared_ptr<kit::VXZoomButton> VXiOS7CameraController::makeButton(const plat::Rect& frame, const char* image,
                                                                      void (VXiOS7CameraController::*action)()) {
  auto button = std::make_shared<kit::VXZoomButton>(frame);
  if (image) setButtonImage(*button, image);
  // The button's action calls back through the raw `this`, so the controller must outlive its
  // buttons.
  if (action) button->addTarget(this, [this, action](plat::Control&) { (this->*action)(); }, plat::kControlEventTouchUpInside);
  return button;
}

void VXiOS7CameraController::setButtonImage(kit::VXZoomButton& button, const std::string& name) {
  auto image = kit::VXBundleImage::named(name);
  // The same image in both states means a press does not change the button's look.
  button.setBackgroundImage(image, plat::kControlStateNormal);
  button.setBackgroundImage(image, plat::kControlStateHighlighted);
}

void VXiOS7CameraController::loadView() {
  kit::VXViewController::loadView();
  auto& root = *view();
  const bool tall = kit::VXCommonClass::isTallScreen();
  // These are built here, not in the constructor, because they need the root view; the screen
  // flash covers the whole root view.
  selfTimer_ = makeSelfTimer();
  capture_ = VXCameraCapture::create(plat::RunLoop::main(), *this,
                                     VXScreenFlash::create(plat::RunLoop::main(), plat::Screen::main(), view()));

  // 1. Devices.
  for (const auto& device : plat::CaptureDevice::devicesWithMediaType(plat::MediaType::Video)) {
    // The flags combine every video device, so one camera with a flash is enough to show the flash
    // button.
    hasFlash_ = hasFlash_ || device->hasFlash();
    hasTorch_ = hasTorch_ || device->hasTorch();
    hasFront_ = hasFront_ || device->position() == plat::CaptureDevicePosition::Front;
  }
  // 2-3. The preview.
  plat::Rect frame = VXCameraGeometry::cameraPreviewFrame(tall);
  // In library mode the preview frame takes the library photo's proportions.
  if (const auto& photo = result_->rawImage(); imageFromLibrary_ && photo)
    frame = VXCameraGeometry::libraryPreviewFrame(photo->width(), photo->height(), tall);
  pixImageView_ = std::make_shared<VXiOS7PoseFilterView>(frame, services_.faceDetector, &plat::RunLoop::main(),
                                                         slowDevice_ ? 1.0f : 2.0f);
  pixImageView_->initPose(localCards(), poses_.cameraPoseIndex(), takeIconOrient_);
  // The aliasing shared_ptr shares the controller's ownership but points at its delegate base, and
  // the overlay keeps it only weakly.
  pixImageView_->setDelegate(std::weak_ptr<VXPoseOverlayDelegate>(
      std::shared_ptr<VXPoseOverlayDelegate>(shared_from_this(), static_cast<VXPoseOverlayDelegate*>(this))));
  pixImageView_->setClipsToBounds(true);
  pixImageView_->setContentMode(plat::ContentMode::ScaleAspectFill);
  pixImageView_->setFilterType(settings_.filterType);
  pixImageView_->setSlowDevice(slowDevice_);
  pixImageView_->setTakePictureOrient(takePictureOrient_);
  pixImageView_->setProportionMode(0);
  pixImageView_->setBackgroundColor(plat::Color::clear());
  root.addSubview(pixImageView_);

  // 4-6. The camera.
  if (cameraMode_ == VXCameraMode::Front && !hasFront_) cameraMode_ = VXCameraMode::Back;
  // Library mode opens no camera and registers no session observer.
  if (!imageFromLibrary_) {
    stillCamera_ = makeStillCamera();
    if (stillCamera_) {
      pixImageView_->setStillCamera(stillCamera_, cameraMode_);
      std::weak_ptr<VXiOS7CameraController> weak = weakSelf();
      auto& center = plat::NotificationCenter::defaultCenter();
      // Session start is posted to the main loop; `onVideoStart` drops this observer, so it runs
      // once per camera opened here.
      sessionObserver_ = plat::ObserverHandle(
          center, center.addObserver(plat::kCaptureSessionDidStartRunningNotification,
                                     stillCamera_->captureSession().get(), [weak](const plat::Notification&) {
                                       plat::RunLoop::main().post([weak] {
                                         if (auto self = weak.lock()) self->onVideoStart();
                                       });
                                     }));
    }
  }

  // 7-8. The bottom bar and its buttons.
  buildBottomBar(tall ? 102 : 65, tall);
  // 9. Icons start upright; device turns come through onOrientationChanged.
  takeIconOrient_ = 1;
  // Orientation changes are observed after the icons are set upright, so later turns go through
  // `onOrientationChanged`.
  observeDeviceOrientation();
  // 10. The result bar.
  buildResultBar(tall);

  if (imageFromLibrary_) {
    // 11. The library photo feeds the preview.
    if (const auto& photo = result_->rawImage()) {
      stillImageSource_ = pix::PixPicture::create(pix::pixImageFromImage(*photo));
      pixImageView_->setStillImageSource(stillImageSource_);
    }
    // The staged photo is cleared, so `captureFinished` will not treat it as a taken photo.
    result_->setRawImage(nullptr);
    // The filter is switched before `processImage`, so the first render of the library photo uses
    // the chosen filter.
    pixImageView_->switchFilter();
    if (stillImageSource_) stillImageSource_->processImage();
    // Library mode builds no top bar, so it has no flash or camera-switch buttons.
    return;
  }
  // 12. The top bar.
  buildTopBar();
}

void VXiOS7CameraController::buildBottomBar(double b, bool tall) {
  auto& root = *view();
  auto bar = std::make_shared<plat::ImageView>(plat::Rect(0, root.bounds().height() - b, 320, b));
  bar->setImage(kit::VXBundleImage::named("camera_bar_bottom.png"));
  // In camera mode the bar takes no touches until `enableAllControls(true)` runs once the camera
  // is ready.
  bar->setUserInteractionEnabled(imageFromLibrary_);
  bar->setClipsToBounds(true);
  groupBottom_ = bar;
  root.addSubview(groupBottom_);
  const double lift = tall ? 8 : 2;
  // Example: a tall bar of 102 gives floor(52 / 2) + 8 = 34; a short bar of 65 gives floor(15 / 2)
  // + 2 = 9.
  const double row = std::floor((b - 50) / 2) + lift;
  backButton_ = makeButton(plat::Rect(10, row, 50, 50), "camera_back.png", &VXiOS7CameraController::exitCamera);
  groupBottom_->addSubview(backButton_);
  // Example: the 65-point shutter sits at floor(37 / 2) + 8 = 26 in the tall bar and at 0 + 2 = 2
  // in the short bar.
  const plat::Rect shutter(130, std::floor((b - 65) / 2) + lift, 65, 65);
  if (!imageFromLibrary_) {
    takePictureButton_ = makeButton(shutter, nullptr, &VXiOS7CameraController::takePhoto);
    // TouchDown starts the hold detector, TouchUpInside goes to `takePhoto`, and TouchUpOutside
    // goes to `takePhotoUp`, so releasing off the button still starts an armed countdown.
    takePictureButton_->addTarget(this, [this](plat::Control&) { takePhotoDown(); }, plat::kControlEventTouchDown);
    takePictureButton_->addTarget(this, [this](plat::Control&) { takePhotoUp(); }, plat::kControlEventTouchUpOutside);
    groupBottom_->addSubview(takePictureButton_);
  } else {
    confirmBt_ = makeButton(shutter, nullptr, &VXiOS7CameraController::confirmPhotoFromLib);
    groupBottom_->addSubview(confirmBt_);
  }
  changeCameraImage();
  poseButton_ = makeButton(plat::Rect(215, row, 50, 50), "camera_pose.png", &VXiOS7CameraController::clickPoseGroup);
  groupBottom_->addSubview(poseButton_);
  filterButton_ = makeButton(plat::Rect(270, row, 50, 50), "camera_filter.png", &VXiOS7CameraController::clickFilterGroup);
  groupBottom_->addSubview(filterButton_);
}

void VXiOS7CameraController::buildResultBar(bool tall) {
  auto& root = *view();
  const double s = tall ? 72 : 60;
  shareBottomView_ = std::make_shared<plat::ImageView>(plat::Rect(0, root.bounds().height() - s, 320, s));
  // The result bar goes under the bottom bar and takes no touches at first.
  root.insertSubviewBelow(shareBottomView_, groupBottom_.get());
  // At x 85 with width 150, the save button is centred in the 320-point width (85 + 75 = 160).
  auto save = std::make_shared<kit::VXBorderButton>(plat::Rect(85, std::floor((s - 50) / 2), 150, 50));
  save->setTitle(plat::Bundle::main().localizedString("Save", ""));
  save->addTarget(this, [this](plat::Control&) { savePhoto(); }, plat::kControlEventTouchUpInside);
  shareBottomView_->addSubview(save);
  const double y = std::floor((s - 60) / 2);
  shareBottomView_->addSubview(makeButton(plat::Rect(6, y, 60, 60), "btn_back.png", &VXiOS7CameraController::shareBackAction));
  shareBottomView_->addSubview(makeButton(plat::Rect(254, y, 60, 60), "share_share.png", &VXiOS7CameraController::shareToSocial));
  shareBottomView_->setUserInteractionEnabled(false);
}

void VXiOS7CameraController::buildTopBar() {
  auto bar = std::make_shared<plat::ImageView>(plat::Rect(0, 0, 320, 58));
  bar->setBackgroundColor(plat::Color::clear());
  // Short screens keep the top bar clear, with no image.
  if (kit::VXCommonClass::isTallScreen()) bar->setImage(kit::VXBundleImage::named("camera_bar_top.png"));
  // The bar takes no touches, so its buttons stay dead until `enableAllControls(true)`.
  bar->setUserInteractionEnabled(false);
  groupTop_ = bar;
  view()->addSubview(groupTop_);
  if (hasFlash_) {
    flashButton_ = makeButton(plat::Rect(10, 2, 50, 50), nullptr, &VXiOS7CameraController::changeFlashMode);
    // Starting on the front camera turns its flash mode On, whatever was remembered.
    if (cameraMode_ == VXCameraMode::Front) settings_.frontFlashMode = VXFrontFlashMode::On;
    updateFlashImage();
    groupTop_->addSubview(flashButton_);
  }
  if (hasFront_) {
    switchButton_ = makeButton(plat::Rect(260, 2, 50, 50), "camera_rotate.png", &VXiOS7CameraController::selectCamera);
    groupTop_->addSubview(switchButton_);
  }
}

std::string VXiOS7CameraController::flashImageName() const {
  return cameraMode_ == VXCameraMode::Front ? flashImageFor(settings_.frontFlashMode) : flashImageFor(settings_.backFlashMode);
}

void VXiOS7CameraController::updateFlashImage() {
  if (flashButton_) setButtonImage(*flashButton_, flashImageName());
}

void VXiOS7CameraController::enableAllControls(bool enable) {
  // Null entries are skipped; the close button exists only while the filter chooser is open.
  for (plat::View* v : {static_cast<plat::View*>(groupTop_.get()), groupBottom_.get(),
                        static_cast<plat::View*>(pixImageView_.get()), static_cast<plat::View*>(closeFilterBt_.get()),
                        shareBottomView_.get()})
    if (v) v->setUserInteractionEnabled(enable);
}

void VXiOS7CameraController::viewDidAppear(bool animated) {
  kit::VXViewController::viewDidAppear(animated);
  // The camera is opened 0.05 s after the view appears, through a delayed call that holds the
  // controller weakly.
  after(0.05, [](VXiOS7CameraController& self) { self.delayOpenCamera(); });
}

void VXiOS7CameraController::delayOpenCamera() {
  if (imageFromLibrary_) return;
  if (stillCamera_) stillCamera_->startCameraCapture();
  // Without a camera no session ever starts: the controls must still come
  // back, so the user can leave, and the alert says why.
  else readyCameraDone();
}

void VXiOS7CameraController::onVideoStart() {
  // Dropping the observer makes this run once for each camera opened in `loadView`.
  sessionObserver_ = plat::ObserverHandle();
  // Only an explicit denial marks the camera as not ready; every other status counts as ready.
  cameraReady_ = plat::CaptureDevice::authorizationStatusForMediaType(plat::MediaType::Video) !=
                 plat::CaptureAuthorizationStatus::Denied;
  pixImageView_->switchFilter();
  if (!imageFromLibrary_ && stillCamera_) {
    stillCamera_->startCameraCapture();
    stillCamera_->resumeCameraCapture();
  }
  if (takePictureButton_) takePictureButton_->setAlpha(1);
  readyCameraDone();
  // The first-run tips come only after the camera is ready and the controls are back.
  addNewCommerHelper();
}

void VXiOS7CameraController::readyCameraDone() {
  enableAllControls(true);
  // The remembered back flash mode is applied, leaving the torch.
  switchFlashMode(settings_.backFlashMode, VXFlashMode::LeaveTorch);
  // When access was denied, the alert tells the user where to allow it.
  if (!cameraReady_)
    kit::VXCommonClass::alertWithMessage(
        plat::format(cameraText("Make sure you've allowed %@ to use Camera in iOS Settings > Privacy > Camera."), bundleName()),
        "");
  showCameraProblem();
}

// A simulated camera whose picture could not be shown (the setting
// "CameraImage") shows a test pattern; the user is told why, once.
void VXiOS7CameraController::showCameraProblem() {
  // Each step of the chain is checked, since a real camera may have no frame source.
  if (!stillCamera_ || !stillCamera_->inputCamera() || !stillCamera_->inputCamera()->frameSource()) return;
  const std::string problem = stillCamera_->inputCamera()->frameSource()->takeProblem();
  if (problem.empty()) return;
  kit::VXCommonClass::alertWithMessage(
      plat::format(plat::Bundle::main().localizedString("The camera picture could not be shown. %@", ""), problem), "");
}

void VXiOS7CameraController::switchFlashMode(VXFlashMode mode, VXFlashMode prevmode) {
  // With no camera this does nothing.
  if (stillCamera_) VXCameraFlash::switchFlashMode(*stillCamera_->captureSession(), mode, prevmode);
}

void VXiOS7CameraController::changeFlashMode() {
  // Touching the flash stops any self-timer count first.
  stopDownCount();
  if (cameraMode_ == VXCameraMode::Front) {
    // The front flash is the screen flash, so only the setting changes and no hardware mode is
    // switched.
    settings_.frontFlashMode = toggled(settings_.frontFlashMode);
  } else {
    const VXFlashMode current = settings_.backFlashMode;
    const VXFlashMode next = nextBackFlashMode(current);
    // The hardware is told both the new mode and the one it replaces.
    switchFlashMode(next, current);
    settings_.backFlashMode = next;
  }
  updateFlashImage();
  // The change is only marked here; it is saved on exit, on entering background and on
  // termination.
  needWriteCameraParameter();
}

void VXiOS7CameraController::selectCamera() {
  stopDownCount();
  // With no ready camera the switch is refused, though any count has already been stopped.
  if (!cameraReady_) return;
  cameraMode_ = otherCamera(cameraMode_);
  switchFlashMode(VXFlashMode::LeaveTorch, settings_.backFlashMode);
  if (flashButton_) {
    updateFlashImage();
    // The front camera has no hardware flash to use, so the back flash is switched off.
    if (cameraMode_ == VXCameraMode::Front) switchFlashMode(VXFlashMode::Off, settings_.backFlashMode);
  }
  if (stillCamera_) {
    stillCamera_->pauseCameraCapture();
    stillCamera_->stopCameraCapture();
  }
  // The preview lets go of the old camera before the new one is made.
  pixImageView_->setStillCamera(nullptr, cameraMode_);
  stillCamera_ = makeStillCamera();
  // If the new camera fails, the preview stays without a camera while `cameraMode_` already names
  // the other side.
  if (!stillCamera_) return;
  pixImageView_->setStillCamera(stillCamera_, cameraMode_);
  stillCamera_->startCameraCapture();
  stillCamera_->resumeCameraCapture();
  switchFlashMode(settings_.backFlashMode, VXFlashMode::Off);
}

void VXiOS7CameraController::resetCamera() {
  // The mode is flipped here and flipped back in `selectCamera`, so the same camera is rebuilt;
  // for example, Back becomes Front and then Back again.
  cameraMode_ = otherCamera(cameraMode_);
  selectCamera();
}

void VXiOS7CameraController::onOrientationChanged(int deviceOrientation) {
  const int orient = VXCameraGeometry::normalisedOrientation(deviceOrientation);
  // A turn to the same normalised orientation starts no animation.
  if (orient == takeIconOrient_) return;
  takeIconOrient_ = orient;
  // The same angles the self-timer gives its digits; the shutter and back buttons are not turned.
  const double angle = orient == 4 ? -M_PI / 2 : orient == 3 ? M_PI / 2 : 0;
  const auto t = plat::AffineTransform::rotation(angle);
  plat::View::animate(0.3, 0, plat::kAnimationOptionCurveEaseOut, [this, t] {
    for (auto* b : {&flashButton_, &switchButton_, &poseButton_, &filterButton_})
      if (*b) (*b)->setTransform(t);
  });
  // Only the live camera's colour filter follows the turn; a library photo keeps its own.
  if (!imageFromLibrary_) pixImageView_->setColorFilterRotation(orient);
}

void VXiOS7CameraController::clickFilterGroup() {
  stopDownCount();
  const double barTop = groupBottom_->frame().y(), barHeight = groupBottom_->frame().height();
  if (!filterScrollView_) {
    // Example: a tall 102-point bar gives barTop + 18.5 + 6; a short 65-point bar gives barTop +
    // 0.
    const double y = barTop + std::max(0.0, (barHeight - 65) / 2) + (kit::VXCommonClass::isTallScreen() ? 6 : 0);
    filterScrollView_ = std::make_shared<VXFliterScrollView>(plat::Rect(0, y, 320, 65), settings_.filterType);
    if (auto self = weakSelf().lock())
      filterScrollView_->setDelegate(
          std::shared_ptr<VXFliterScrollViewDelegate>(self, static_cast<VXFliterScrollViewDelegate*>(this)));
    view()->addSubview(filterScrollView_);
    // The scroll position saved by `closeFilterView` is restored when the chooser is rebuilt.
    if (scrollFilterx_ != 0) filterScrollView_->setContentOffset({scrollFilterx_, 0});
  }
  if (!closeFilterBt_) {
    closeFilterBt_ = makeButton(plat::Rect(0, 0, 50, 50), "camera_filter_close.png", &VXiOS7CameraController::closeFilterView);
    view()->addSubview(closeFilterBt_);
  }
  closeFilterBt_->setAlpha(0);
  // Controls stay off during the slide and come back in the completion, so a tap cannot land
  // halfway.
  enableAllControls(false);
  filterScrollView_->showAnimation();
  // The filter button's centre is converted to root coordinates, because the close button lives in
  // the root view.
  const plat::Point filterCenter = groupBottom_->convertPointTo(filterButton_->center(), view().get());
  plat::View::animate(
      0.25, 0, plat::kAnimationOptionCurveEaseOut,
      [this, filterCenter, barTop] {
        // The bottom bar's buttons slide up 80 points and fade out; missing ones, such as the
        // shutter in library mode, are skipped.
        for (auto* b : {&backButton_, &takePictureButton_, &poseButton_, &filterButton_, &confirmBt_}) {
          if (!*b) continue;
          (*b)->setAlpha(0);
          (*b)->setCenter({(*b)->center().x, (*b)->center().y - 80});
        }
        closeFilterBt_->setCenter({filterCenter.x, barTop - 25});
        closeFilterBt_->setAlpha(1);
      },
      [weak = weakSelf()](bool) {
        if (auto self = weak.lock()) self->enableAllControls(true);
      });
}

void VXiOS7CameraController::closeFilterView() {
  // With no open chooser there is nothing to close.
  if (!filterScrollView_) return;
  enableAllControls(false);
  plat::View::animate(
      0.25, 0, plat::kAnimationOptionCurveEaseOut,
      [this] {
        for (auto* b : {&backButton_, &takePictureButton_, &poseButton_, &filterButton_, &confirmBt_}) {
          if (!*b) continue;
          (*b)->setAlpha(1);
          (*b)->setCenter({(*b)->center().x, (*b)->center().y + 80});
        }
        // The chooser and close button slide down 80 points while the bar buttons return to their
        // places.
        for (plat::View* v : {static_cast<plat::View*>(filterScrollView_.get()), static_cast<plat::View*>(closeFilterBt_.get())})
          v->setCenter({v->center().x, v->center().y + 80});
      },
      [weak = weakSelf()](bool) {
        auto self = weak.lock();
        if (!self || !self->filterScrollView_) return;
        // The offset is read before the chooser is destroyed; the next open builds a new chooser
        // at this offset.
        self->scrollFilterx_ = self->filterScrollView_->contentOffset().x;
        self->enableAllControls(true);
        self->filterScrollView_->removeFromSuperview();
        self->filterScrollView_.reset();
        if (self->closeFilterBt_) self->closeFilterBt_->removeFromSuperview();
        self->closeFilterBt_.reset();
      });
}

void VXiOS7CameraController::filterScrollViewChoseFilter(int index) {
  // Choices made while another screen is on top are ignored.
  if (kit::VXScreenRouter::isOnTop(*this)) chooseFilter(index);
}

void VXiOS7CameraController::chooseFilter(int index) {
  // Indexes outside 0 to kFilterTypeCount - 1 are ignored.
  if (!pixImageView_ || index < 0 || index >= VXiOS7FilterView::kFilterTypeCount) return;
  settings_.filterType = index;
  pixImageView_->setFilterType(index);
  pixImageView_->switchFilter();
  needWriteCameraParameter();
  // A library photo is not a live feed, so it is rendered again with the new filter.
  if (imageFromLibrary_ && stillImageSource_) stillImageSource_->processImage();
}

// A clear page over the whole screen; a tap on it moves to `next`.
std::shared_ptr<plat::View> VXiOS7CameraController::newHelperPage(plat::View& root,
                                                                  void (VXiOS7CameraController::*next)()) {
  auto page = std::make_shared<plat::View>(root.bounds());
  page->setBackgroundColor(plat::Color::clear());
  auto tap = std::make_shared<plat::TapGestureRecognizer>();
  // Only a completed tap moves on, and the recogniser holds the controller weakly.
  tap->addTarget(this, [weak = weakSelf(), next](plat::GestureRecognizer& g) {
    if (g.state() != plat::GestureState::Ended) return;
    if (auto self = weak.lock()) (self.get()->*next)();
  });
  page->addGestureRecognizer(tap);
  return page;
}

void VXiOS7CameraController::addNewCommerHelper() {
  // The tips are skipped once the defaults key is set, and never stacked while a page is already
  // up.
  if (plat::UserDefaults::standard().boolForKey(kShowNewerHelperKey) || helperView_) return;
  auto& root = *view();
  // The first page's tap leads to `clickFocus` (page two), whose tap leads to `clickPaege2Focus`.
  helperView_ = newHelperPage(root, &VXiOS7CameraController::clickFocus);
  auto label = [](const char* key) {
    auto l = std::make_shared<plat::Label>(plat::Rect(0, 0, 300, 0));
    l->setText(cameraText(key));
    l->setTextColor(plat::Color::white());
    l->setTextAlignment(plat::TextAlignment::Center);
    l->setFont(kit::VXCommonClass::getFontWithSize(26));
    l->setNumberOfLines(0);
    l->sizeToFit();
    return l;
  };
  std::vector<std::shared_ptr<plat::View>> stack = {
      std::make_shared<plat::ImageView>(kit::VXBundleImage::named("camera_tip_slide.png")),
      label("Slide to change posture"),
      std::make_shared<plat::ImageView>(kit::VXBundleImage::named("camera_tip_zoom.png")),
      label("Pinch to zoom posture")};
  double total = 0;
  for (auto& v : stack) total += v->frame().height();
  // The 120 covers the three 40-point gaps; example: a 400-point stack on a 568-point screen
  // starts at (568 - 520) / 2 = 24.
  double y = (root.bounds().height() - (total + 120)) / 2;
  for (auto& v : stack) {
    // Each item is centred across the 320-point width.
    v->setFrame(plat::Rect((320 - v->frame().width()) / 2, y, v->frame().width(), v->frame().height()));
    y += v->frame().height() + 40;
    helperView_->addSubview(v);
  }
  root.addSubview(helperView_);
}

void VXiOS7CameraController::clickFocus() {
  if (helperView_) helperView_->removeFromSuperview();
  auto& root = *view();
  helperView_ = newHelperPage(root, &VXiOS7CameraController::clickPaege2Focus);
  auto press = std::make_shared<plat::ImageView>(kit::VXBundleImage::named("camera_tip_press.png"));
  const plat::Size p = press->frame().size;
  // The image sits at the bottom edge; on short screens it is pushed 16 points lower.
  const double top = root.bounds().height() - p.height + (kit::VXCommonClass::isTallScreen() ? 0 : 16);
  const double left = (320 - p.width) / 2, h = root.bounds().height();
  press->setFrame(plat::Rect(left, top, p.width, p.height));
  const plat::Color shade = plat::Color::rgb(16, 53, 84, 0.9);
  // Shades cover the areas left of, right of and above the image, so only the image area stays
  // unshaded.
  for (const plat::Rect& r : {plat::Rect(0, 0, left, h), plat::Rect(left + p.width, 0, 320 - left - p.width, h),
                              plat::Rect(left, 0, p.width, top)}) {
    auto cover = std::make_shared<plat::View>(r);
    cover->setBackgroundColor(shade);
    helperView_->addSubview(cover);
  }
  helperView_->addSubview(press);
  auto label = std::make_shared<plat::Label>(plat::Rect(0, 0, 280, 300));
  label->setText(cameraText("Long press shutter button can start timer taking self-portrait."));
  label->setTextColor(plat::Color::white());
  label->setTextAlignment(plat::TextAlignment::Center);
  label->setFont(kit::VXCommonClass::getFontWithSize(26));
  label->setNumberOfLines(0);
  label->sizeToFit();
  // The text ends 40 points above the image.
  label->setFrame(plat::Rect((320 - label->frame().width()) / 2, top - 40 - label->frame().height(),
                             label->frame().width(), label->frame().height()));
  helperView_->addSubview(label);
  root.addSubview(helperView_);
}

void VXiOS7CameraController::clickPaege2Focus() {
  if (helperView_) helperView_->removeFromSuperview();
  helperView_.reset();
  auto& defaults = plat::UserDefaults::standard();
  // Setting the key stops the tips from showing again, and synchronising writes it out now.
  defaults.setBool(true, kShowNewerHelperKey);
  defaults.synchronize();
}

void VXiOS7CameraController::readCameraParameter() { settings_ = VXCameraSettings::read(plat::UserDefaults::standard()); }

void VXiOS7CameraController::WriteCameraParameter() {
  // Nothing is written unless `needWriteParam_` is set; the flag is cleared first, so one change
  // is written once.
  if (!needWriteParam_) return;
  needWriteParam_ = false;
  settings_.write(plat::UserDefaults::standard());
}

void VXiOS7CameraController::exitCamera() {
  // The library flag is cleared before leaving the screen.
  imageFromLibrary_ = false;
  readyForBack();
  enableAllControls(false);
  WriteCameraParameter();
  backAction();
}

void VXiOS7CameraController::readyForBack() {
  if (stillCamera_) {
    stillCamera_->pauseCameraCapture();
    stillCamera_->stopCameraCapture();
  }
  stopDownCount();
}

void VXiOS7CameraController::ViewDidEnterBackground() {
  if (!imageFromLibrary_ && stillCamera_) {
    switchFlashMode(VXFlashMode::LeaveTorch, settings_.backFlashMode);
    // The capture is paused only while the preview is fully shown, matching the resume in
    // `delayEnterForeground`.
    if (pixImageView_->alpha() == 1) stillCamera_->pauseCameraCapture();
    stillCamera_->stopCameraCapture();
  }
  stopDownCount();
  pixImageView_->resetFilterResource();
  WriteCameraParameter();
}

void VXiOS7CameraController::ViewWillEnterForeground() {
  // The preview comes back 0.2 s after the app returns, through a delayed call that holds the
  // controller weakly.
  after(0.2, [](VXiOS7CameraController& self) { self.delayEnterForeground(); });
}

void VXiOS7CameraController::delayEnterForeground() {
  pixImageView_->switchFilter();
  if (imageFromLibrary_) {
    if (stillImageSource_) stillImageSource_->processImage();
    return;
  }
  if (!stillCamera_) return;
  stillCamera_->startCameraCapture();
  if (pixImageView_->alpha() == 1) stillCamera_->resumeCameraCapture();
  // The remembered back flash mode is applied again, leaving the torch.
  switchFlashMode(settings_.backFlashMode, VXFlashMode::LeaveTorch);
}

void VXiOS7CameraController::ViewWillTerminate() {
  WriteCameraParameter();
  // The process ends: no frame may arrive while its statics go.
  if (stillCamera_) {
    stillCamera_->stopCameraCapture();
    // A frame handed over before the camera stopped may still be drawing
    // on the context queue: let it finish while the GL context is alive.
    pix::dispatchSyncOnContextQueue([] {});
  }
}

// Before the bottom bar is built, 0 is returned.
double VXiOS7CameraController::bottomBarTop() const { return groupBottom_ ? groupBottom_->frame().y() : 0; }
// 58 is the top bar's own height; library mode has no top bar, so it always gets 58.
double VXiOS7CameraController::topBarBottom() const { return groupTop_ ? groupTop_->frame().maxY() : 58; }

}  // namespace camera
