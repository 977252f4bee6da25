#pragma once
// The camera screen. In camera mode it shows the live preview (the pose
// overlay over the filtered camera picture) between a top bar (flash,
// camera switch) and a bottom bar (back, shutter, poses, filters); in
// library mode (`initWithImage`) the same preview edits a photo from the
// album. The shutter takes a photo through the preview's filter chain, with
// the hold-to-count self-timer and the front camera's screen flash; the
// photo then shows on the result screen with its stars, from which it is
// watermarked and saved to the album or handed to sharing.
//
// The screen keeps the view tree, the capture session and the flow between
// its parts; each concern has an object of its own, and the screen's methods
// of that concern forward to it: the self-timer (VXSelfTimer), the photo in
// flight with its guard and the front camera's screen flash (VXCameraCapture,
// through VXCameraCaptureHost; VXScreenFlash), flash and torch on the device
// (VXCameraFlash), the result screen with saving and sharing
// (VXCameraResultScreen, through VXCameraResultHost) and the pose card with
// its rate gate (VXCameraPoseSelection). Its own code spans set-up, modes and
// settings (VXiOS7CameraController.cpp), the capture's side of the screen
// (VXiOS7CameraCapture.cpp), the result hand-over (VXiOS7CameraResult.cpp)
// and pose selection (VXiOS7CameraPose.cpp).
//
// Main thread; the capture's completion arrives on a platform queue and is
// moved to the main loop at once.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "camera/VXCameraCaptureHost.h"
#include "camera/VXCameraPoseSelection.h"
#include "camera/VXCameraResultHost.h"
#include "camera/VXCameraSettings.h"
#include "camera/VXFliterScrollViewDelegate.h"
#include "camera/VXiOS7PoseFilterView.h"
#include "kit/RatePromptDelegate.h"
#include "kit/VXCustomAlterViewDelegate.h"
#include "kit/VXViewController.h"
#include "picker/VXPoseCameraScreen.h"
#include "store/VXStoreCameraScreen.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

namespace plat {
class Control;
class Device;
class FaceDetector;
class Image;
class ImageView;
class Label;
class PhotoAlbum;
class Timer;
}  // namespace plat
namespace pix {
class PixPicture;
class PixStillCamera;
class PixImage;
}  // namespace pix
namespace kit {
class VXBorderButton;
class VXZoomButton;
}  // namespace kit
namespace share {
class ShareProgressService;
class SharingService;
}  // namespace share

namespace camera {

class VXCameraCapture;
class VXCameraResultScreen;
class VXFliterScrollView;
class VXSelfTimer;
class VXStarView;
class VXiOS7DownNumber;

// What the screen needs from outside; empty members take the program's own.
struct VXCameraServices {
  std::shared_ptr<plat::FaceDetector> faceDetector;        // none: face poses do not follow
  std::shared_ptr<share::ShareProgressService> progress;   // the shared progress box
  std::shared_ptr<share::SharingService> sharing;          // none: the share button does nothing
  std::shared_ptr<plat::PhotoAlbum> album;                 // the saved-photos album
};

class VXiOS7CameraController : public kit::VXViewController,
                               public VXPoseCameraScreen,
                               public store::VXStoreCameraScreen,
                               public VXPoseOverlayDelegate,
                               public kit::VXCustomAlterViewDelegate,
                               public kit::RatePromptDelegate,
                               public VXFliterScrollViewDelegate,
                               private VXCameraResultHost,
                               private VXCameraCaptureHost {
 public:
  // Camera mode (`initWithNibName:bundle:`).
  explicit VXiOS7CameraController(VXCameraServices services = {});
  // Library (edit) mode on an album photo.
  static std::shared_ptr<VXiOS7CameraController> initWithImage(const std::shared_ptr<plat::Image>& image,
                                                               VXCameraServices services = {});
  ~VXiOS7CameraController() override;

  // --- set-up, modes and settings ---
  void loadView() override;
  void viewDidAppear(bool animated) override;
  bool pausesBackgroundMusic() const override { return true; }
  static std::string getBestSession(bool slowDevice);
  void enableAllControls(bool enable) override;
  void selectCamera();
  void resetCamera();
  void changeFlashMode();
  void switchFlashMode(VXFlashMode mode, VXFlashMode prevmode);
  void clickFilterGroup();
  void closeFilterView() override;
  void chooseFilter(int index);
  // The filter strip's choice: applied while this screen is on top.
  void filterScrollViewChoseFilter(int index) override;
  void onOrientationChanged(int deviceOrientation);
  void onVideoStart();
  void readyCameraDone();
  void showCameraProblem();
  void addNewCommerHelper();
  std::shared_ptr<plat::View> newHelperPage(plat::View& root, void (VXiOS7CameraController::*next)());
  void clickFocus();
  void clickPaege2Focus();
  void readCameraParameter();
  void needWriteCameraParameter() { needWriteParam_ = true; }
  void WriteCameraParameter();
  void exitCamera();
  void readyForBack();
  void ViewDidEnterBackground() override;
  void ViewWillEnterForeground() override;
  void ViewWillTerminate() override;

  // --- capture, self-timer and front flash ---
  void takePhotoDown();
  void takePhoto();
  void takePhotoUp();
  void longpressTake();
  void startDownCount();
  void addDownCount();
  void reduceDownCount();
  void stopDownCount() override;
  void takePicture();
  void takePictureConfirm();
  void frontFlashDisappear();
  void resetPhotoButtons();
  void finishTakePhoto();

  // --- result screen, watermark, saving, sharing ---
  void showSharePhoto();
  void confirmPhotoFromLib();
  void addImageFrameView();
  void addStartView(int count);
  void processWatermark();
  void savePhoto();
  void savePhotoFinish(const std::optional<plat::Error>& error);
  void shareToSocial();
  void shareBackAction();
  void backToCapture() override;
  void startPlaySound(bool play);

  // --- pose selection and rate gate ---
  void initPose();
  void setCameraPoseIndex(int index, int categoryIndex) override;
  void selectPackCard(const std::string& pgpPath) override;
  void downloadPackFinished(const pose::VXCardList& cards) override;
  using kit::VXViewController::downloadPackFinished;
  void saveCameraPosePath(const std::optional<std::string>& path, const std::optional<std::string>& productId);
  void clickPoseGroup();
  void resumeCamera() override;
  bool checkPoseRate() const;
  void rateUsOnAppstore();
  void customAlertView(kit::VXCustomAlterView& alert, int clickedButtonAtIndex) override;
  void ratePromptDidDismissModalView(kit::RatePrompt& prompt, bool animated) override;
  void changeCameraImage();

  // State, for tests and the shell.
  bool imageFromLibrary() const { return imageFromLibrary_; }
  bool cameraReady() const { return cameraReady_; }
  int filterType() const { return settings_.filterType; }
  VXFlashMode backFlashMode() const { return settings_.backFlashMode; }
  VXFrontFlashMode frontFlashMode() const { return settings_.frontFlashMode; }
  VXCameraMode cameraMode() const { return cameraMode_; }
  int cameraPoseIndex() const { return poses_.cameraPoseIndex(); }
  bool downCountState() const;
  int downCountLeftTime() const;
  bool selfPortrait() const;
  bool watermarkEnable() const;
  bool watermarkProcessed() const;
  int takeIconOrient() const { return takeIconOrient_; }
  int takePictureOrient() const { return takePictureOrient_; }
  bool photoPending() const;
  const std::shared_ptr<plat::Image>& rawImage() const;
  const std::shared_ptr<plat::Image>& shareImage() const;
  const std::shared_ptr<VXiOS7PoseFilterView>& pixImageView() const { return pixImageView_; }
  const std::shared_ptr<pix::PixStillCamera>& stillCamera() const { return stillCamera_; }
  const std::shared_ptr<kit::VXZoomButton>& takePictureButton() const { return takePictureButton_; }
  const std::shared_ptr<kit::VXZoomButton>& confirmBt() const { return confirmBt_; }
  const std::shared_ptr<kit::VXZoomButton>& flashButton() const { return flashButton_; }
  const std::shared_ptr<kit::VXZoomButton>& switchButton() const { return switchButton_; }
  const std::shared_ptr<kit::VXZoomButton>& backButton() const { return backButton_; }
  const std::shared_ptr<kit::VXZoomButton>& poseButton() const { return poseButton_; }
  const std::shared_ptr<kit::VXZoomButton>& filterButton() const { return filterButton_; }
  const std::shared_ptr<plat::View>& groupTop() const { return groupTop_; }
  const std::shared_ptr<plat::View>& groupBottom() const { return groupBottom_; }
  const std::shared_ptr<plat::View>& shareBottomView() const { return shareBottomView_; }
  const std::shared_ptr<VXFliterScrollView>& filterScrollView() const { return filterScrollView_; }
  std::shared_ptr<plat::View> frontFlashView() const;
  const std::shared_ptr<plat::ImageView>& photoImageView() const;
  const std::shared_ptr<plat::ImageView>& frameImageView() const;
  const std::shared_ptr<VXStarView>& scoreView() const;
  std::shared_ptr<VXiOS7DownNumber> currentNumber() const;
  const std::shared_ptr<plat::View>& helperView() const { return helperView_; }
  std::string shutterImageName() const { return shutterImageName_; }
  std::string flashImageName() const;
  std::optional<std::string> lastSavedPhoto() const;

 private:
  VXiOS7CameraController(VXCameraServices services, bool library);
  void buildBottomBar(double height, bool tall);
  void buildResultBar(bool tall);
  void buildTopBar();
  std::shared_ptr<pix::PixStillCamera> makeStillCamera() const;
  std::shared_ptr<VXSelfTimer> makeSelfTimer();
  std::shared_ptr<kit::VXZoomButton> makeButton(const plat::Rect& frame, const char* image,
                                                 void (VXiOS7CameraController::*action)());
  void setButtonImage(kit::VXZoomButton& button, const std::string& name);
  void updateFlashImage();
  void setShutterEnabled(bool enabled);
  // The capture's view of this screen.
  bool captureCameraReady() const override { return cameraReady_; }
  bool captureFromLibrary() const override { return imageFromLibrary_; }
  bool captureShutterEnabled() const override;
  bool captureWantsScreenFlash() const override;
  bool captureRateGate() override;
  void captureControlsEnabled(bool enabled) override;
  bool captureShoot(Shot shot) override;
  void captureTaken(const std::shared_ptr<pix::PixImage>& image) override;
  void captureFailed(const plat::Error& error) override;
  void captureFinished() override;
  // The result screen's view of this screen.
  plat::View& resultCanvas() override;
  plat::View* resultTopBar() override;
  plat::View& resultBottomBar() override;
  plat::View& resultPreview() override;
  void resultPreviewShown(bool shown) override;
  VXCameraPhotoFacts photoFacts() const override;
  bool resultSlowDevice() const override { return slowDevice_; }
  double bottomBarTop() const;
  double topBarBottom() const;
  std::shared_ptr<pose::VXCardObject> currentCard() const;
  const pose::VXCardList& localCards() const;
  void delayOpenCamera();
  void delayEnterForeground();
  using Step = std::function<void(VXiOS7CameraController&)>;
  // Delayed calls and main-loop timers that hold the screen weakly.
  plat::DelayedCall after(double seconds, Step step);
  std::shared_ptr<plat::Timer> timer(double seconds, bool repeats, Step step);
  std::weak_ptr<VXiOS7CameraController> weakSelf();

  VXCameraServices services_;
  VXCameraSettings settings_;
  VXCameraPoseSelection poses_;
  std::shared_ptr<VXiOS7PoseFilterView> pixImageView_;
  std::shared_ptr<pix::PixStillCamera> stillCamera_;
  std::shared_ptr<pix::PixPicture> stillImageSource_;
  VXCameraMode cameraMode_ = VXCameraMode::Back;
  bool imageFromLibrary_ = false;
  bool cameraReady_ = false;
  bool slowDevice_ = false;
  bool hasTorch_ = false;
  bool hasFlash_ = false;
  bool hasFront_ = false;
  bool needWriteParam_ = false;
  int takeIconOrient_ = 1;
  int takePictureOrient_ = 1;
  double scrollFilterx_ = 0;
  std::string shutterImageName_;

  std::shared_ptr<kit::VXZoomButton> backButton_, takePictureButton_, confirmBt_, poseButton_, filterButton_,
      flashButton_, switchButton_, closeFilterBt_;
  std::shared_ptr<plat::View> groupTop_, groupBottom_, shareBottomView_;
  std::shared_ptr<VXFliterScrollView> filterScrollView_;
  std::shared_ptr<plat::View> helperView_;

  std::shared_ptr<VXSelfTimer> selfTimer_;
  // The photo in flight with its screen flash and guard; made with the view.
  std::shared_ptr<VXCameraCapture> capture_;
  std::shared_ptr<VXCameraResultScreen> result_;
  plat::ObserverHandle sessionObserver_;
  // Device turns, observed from set-up to destruction.
  void observeDeviceOrientation();
  plat::ObserverHandle orientationObserver_;
  std::weak_ptr<plat::Device> orientationDevice_;
};

}  // namespace camera
