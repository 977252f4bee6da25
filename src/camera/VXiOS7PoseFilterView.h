#pragma once
// The live preview with the current pose guide over it: the pose's vector
// drawing as a view centred on the preview, its bitmap layers in the scene
// filter. The user drags, pinches and turns the guide and flicks sideways to
// the next or previous pose; a detected face moves it too (VXFaceFollower).
// Placement is kept as the pose view's centre and transform on the basis of
// a 320-point-wide view and pushed to the preview as view fractions, scales
// relative to the document and an angle. Main thread; frames arrive on the
// camera's queue and only reach the face follower. The fingers' state and
// arithmetic live in VXPoseGestures, reading cards in VXPoseCardLoader; the
// overlay's methods of those concerns forward to them.
//
// A tap sets the camera's focus and exposure point (VXFocusTap); while the camera adjusts
// its focus a frame zooms in on the point, fades when it settles, and 3 s
// later focus and exposure return to the centre. While a camera is set the
// overlay hears the device's orientation changes and turns the guide.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/VXFaceFollowView.h"
#include "camera/VXPoseGestureHost.h"
#include "camera/VXiOS7FilterView.h"
#include "pix/PixVideoCamera.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/GestureRecognizer.h"
#include "pose/VXPoseFace.h"

namespace plat {
class CaptureDevice;
class Device;
class FaceDetector;
class Image;
class ImageView;
class Value;
}  // namespace plat
namespace pose {
class VXCardObject;
namespace svg {
class SVGView;
}
}  // namespace pose

namespace camera {

class VXFaceFollower;
class VXFocusTap;
class VXPoseCardLoader;
class VXPoseGestures;

// What the overlay tells the camera screen (the screen on top).
class VXPoseOverlayDelegate {
 public:
  virtual ~VXPoseOverlayDelegate() = default;
  // Every touch-down: stop the self-timer and close the filter strip.
  virtual void stopDownCount() {}
  virtual void closeFilterView() {}
  // After a flick to another pose.
  virtual void setCameraPoseIndex(int poseIndex, int categoryIndex) { (void)poseIndex, (void)categoryIndex; }
};

class VXiOS7PoseFilterView : public VXiOS7FilterView,
                             public VXFaceFollowView,
                             public pix::PixVideoCameraDelegate,
                             public plat::GestureRecognizerDelegate,
                             private VXPoseGestureHost {
 public:
  using Cards = std::vector<std::shared_ptr<pose::VXCardObject>>;

  VXiOS7PoseFilterView(const plat::Rect& frame, std::shared_ptr<plat::FaceDetector> detector,
                       plat::RunLoop* loop = nullptr, float contentScale = 2.0f);
  ~VXiOS7PoseFilterView() override;

  // The cards and the shown pose (-1 for none); creates its view. The
  // orientation is the device's unless given.
  void initPose(const Cards& cards, int poseIndex);
  void initPose(const Cards& cards, int poseIndex, int deviceOrientation);
  void setCurrentPoses(int poseIndex, const Cards& cards);
  // Where a card's archive is, or nothing.
  std::optional<std::string> getPoseFilePath(int index) const;
  // A new pose view for the card (null when the pose has no drawing).
  std::shared_ptr<pose::svg::SVGView> createPoseView(int index);
  void freePaserLayers();
  // Recreates the shown pose view if it shows `index`; a neighbour showing
  // it is recreated when its swipe completes.
  void reloadPose(int index);
  // Brings in the previous or next pose beside the shown one, faded in
  // ("pose fadein") when `animate`.
  void initNewPose(bool previous, bool animate);
  // The square of an image of `imageSize` around the pose as placed (whole
  // pixels, inside the image); the centred square without a pose.
  plat::Rect getPoseSquare(plat::Size imageSize) const;
  // The pose's drawing over black at its target placement, at the view's
  // size and `scale`; null without a pose.
  std::shared_ptr<plat::Image> getPoseBitmap(double scale = 1.0) const;
  void poseSaveCenterAndTransform();
  // Sends the pose view's placement to the preview.
  void pushPlacement(std::optional<double> angle = std::nullopt);
  plat::AffineTransform getViewTransform(const pose::svg::SVGView& view) const;

  // Gestures, as the recognisers report them (VXPoseGestures).
  void scalePose(plat::GestureState state, double& recognizerScale, plat::Point location, int touches);
  void rotatePose(plat::GestureState state, double& recognizerRotation, int touches);
  void touchesBegan(plat::Point location, int tapCount);
  void touchesMoved(plat::Point location, int tapCount);
  void moveEnded(plat::Point location);
  // The window's touches: one finger drags and flicks the guide.
  void touchesBegan(const plat::TouchSet& touches, const plat::Event& event) override;
  void touchesMoved(const plat::TouchSet& touches, const plat::Event& event) override;
  void touchesEnded(const plat::TouchSet& touches, const plat::Event& event) override;
  void touchesCancelled(const plat::TouchSet& touches, const plat::Event& event) override;
  // Pinch and rotation run together.
  bool gestureRecognizerShouldRecognizeSimultaneously(plat::GestureRecognizer&, plat::GestureRecognizer&) override {
    return true;
  }
  void onOrientationChanged(int deviceOrientation);

  // Tap to focus (the camera's input device, where it supports each part).
  void clickFocus(plat::GestureRecognizer& recognizer);
  // `point` in view points.
  void manualFocus(plat::Point point);
  void resetFocus();
  void showFocusAnimation();
  void hideFocusAnimation();
  // Observer of the camera's "adjustingFocus" (main loop).
  void observeValueForKeyPath(const std::string& keyPath, const plat::Value& newValue);
  const std::shared_ptr<plat::ImageView>& focusView() const;
  bool resetFocusPending() const;

  // VXiOS7FilterView
  void switchFilter() override;
  void resetFilterResource() override;
  void setStillCamera(const std::shared_ptr<pix::PixStillCamera>& camera, VXCameraMode cameraMode) override;
  void setFrame(const plat::Rect& frame) override;
  // PixVideoCameraDelegate: the camera's queue.
  void willOutputSampleBuffer(const std::shared_ptr<plat::SampleBuffer>& sampleBuffer) override;
  // VXFaceFollowView
  plat::Size followViewSize() const override;
  plat::Point followPoseCenter() const override;
  plat::AffineTransform followPoseTransform() const override;
  void followPlace(plat::Point center, const plat::AffineTransform& transform, double angle) override;

  // Face following runs only while the overlay is shown in full: call after
  // changing its alpha or hiding it (the camera queue cannot read the view).
  void updateFaceGate();
  void setDelegate(std::weak_ptr<VXPoseOverlayDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<pose::svg::SVGView>& poseView() const { return poseView_; }
  int poseIndex() const { return poseIndex_; }
  plat::Size documentSize() const { return documentSize_; }
  const std::shared_ptr<VXFaceFollower>& faceFollower() const { return follower_; }
  int orientation() const { return orientation_; }
  bool scrollFinished() const { return scrollFinished_; }
  plat::Point posePrevCenter() const { return posePrevCenter_; }
  const plat::AffineTransform& posePrevTransform() const { return posePrevTransform_; }
  // Seconds on the loop's clock; the touch handlers take it.
  double now() const;

 private:
  static int mappedOrientation(int deviceOrientation);
  void initFocus();
  // Adds the pinch and rotation recognisers (once).
  void addPoseGestures();
  // The gestures' view of this overlay.
  std::shared_ptr<plat::View> gesturePoseView() const override;
  plat::Size gestureAreaSize() const override { return bounds().size; }
  int gesturePoseIndex() const override { return poseIndex_; }
  int gesturePoseCount() const override { return static_cast<int>(poseArray_.size()); }
  bool gestureCanTurn() const override;
  void gestureSave() override { poseSaveCenterAndTransform(); }
  void gesturePush(std::optional<double> angle) override { pushPlacement(angle); }
  void gestureTookOver() override;
  void gestureFlick(bool previous) override;
  void cancelResetFocus();
  // Observation of the camera's device and of the device's orientation,
  // while a camera is set.
  void startObserving(const pix::PixStillCamera& camera);
  void stopObserving();
  void swipeCompleted(bool previous);
  void removePoseView(std::shared_ptr<pose::svg::SVGView>& view);

  std::shared_ptr<VXPoseOverlayDelegate> delegate() const { return delegate_.lock(); }

  Cards poseArray_;
  int poseIndex_ = -1;
  std::shared_ptr<pose::svg::SVGView> poseView_, prevPoseView_, nextPoseView_;
  int orientation_ = 1;
  bool scrollFinished_ = true;
  plat::Point posePrevCenter_;
  plat::AffineTransform posePrevTransform_;
  bool shouldReloadNextView_ = false, shouldReloadPrevView_ = false;
  plat::Size documentSize_;
  // The card behind the shown pose view (its layers are in the scene).
  std::unique_ptr<VXPoseCardLoader> cards_;
  std::shared_ptr<VXPoseGestures> gestures_;
  std::shared_ptr<VXFaceFollower> follower_;
  std::weak_ptr<VXPoseOverlayDelegate> delegate_;
  std::shared_ptr<VXFocusTap> focus_;
  std::shared_ptr<plat::GestureRecognizer> tapGesture_, pinchGesture_, rotateGesture_;
  std::weak_ptr<plat::Device> orientationDevice_;
  plat::ObserverHandle orientationObserver_;
};

}  // namespace camera
