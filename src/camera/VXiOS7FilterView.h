#pragma once
// The camera screen's live preview: a view that owns the preview chain (the
// pose-layer scene group, then the colour filter of `filterType`) and a
// pipeline view that is the chain's last target. Every frame the pipeline
// view presents is handed to the main run loop, which makes it this view's
// layer contents, so the compositor shows the live picture. Fed by the live
// camera, or in edit mode by a still picture re-rendered when the layers
// move. Main thread; rendering runs on the context queue.
#include <memory>
#include <vector>

#include "camera/VXCameraModes.h"
#include "camera/VXLook.h"
#include "pix/PixTypes.h"
#include "platform/ui/View.h"

namespace pix {
class PixFilterGroup;
class PixImage;
class PixInput;
class PixOutput;
class PixPicture;
class PixStillCamera;
class PixView;
}  // namespace pix
namespace plat {
class RunLoop;
class Timer;
}  // namespace plat
namespace pose {
class VXPoseParserLayer;
}

namespace camera {

class VXFilterSceneGroup;

class VXiOS7FilterView : public plat::View {
 public:
  using Layers = std::vector<std::shared_ptr<pose::VXPoseParserLayer>>;
  static constexpr int kFilterTypeCount = VXLook::kCount;

  // `loop` receives the presented frames and runs the refresh timer.
  explicit VXiOS7FilterView(const plat::Rect& frame, plat::RunLoop* loop = nullptr, float contentScale = 2.0f);
  ~VXiOS7FilterView() override;

  // Rebuilds the chain for the current filter type.
  virtual void switchFilter();
  // Tears the chain down.
  virtual void resetFilterResource();
  virtual void setStillCamera(const std::shared_ptr<pix::PixStillCamera>& camera, VXCameraMode cameraMode);
  // Takes effect at the next switchFilter.
  void setStillImageSource(const std::shared_ptr<pix::PixPicture>& picture) { stillImageSource_ = picture; }
  const std::shared_ptr<pix::PixFilterGroup>& getFilterGroup() const { return filterGroup_; }
  std::shared_ptr<pix::PixImage> getProcessedImage() const;
  void setColorFilterRotation(int rotation);
  // Installs a pose's layers (null for none), placed at the frame centre.
  void setBitmapLayers(const Layers* layers, float scaleWidth, float scaleHeight);
  // Moves, scales and turns the layers (centre in view fractions, angle in radians).
  void bitmapMoveAndScale(pix::PixPoint center, float scaleWidth, float scaleHeight, float rotateAngle);
  // Timer target: re-renders the still picture.
  void refreshStillImage();

  // The colour filter of a filter type and the picture that feeds its
  // input 1 (null when the row has none); a null filter outside 0..15.
  static std::shared_ptr<pix::PixOutput> makeColorFilter(int filterType, std::shared_ptr<pix::PixPicture>& picture);

  int filterType() const { return filterType_; }
  void setFilterType(int type) { filterType_ = type; }
  const Layers* bitmapLayers() const { return hasBitmapLayers_ ? &bitmapLayers_ : nullptr; }
  float bitmapScaleWidth() const { return bitmapScaleWidth_; }
  float bitmapScaleHeight() const { return bitmapScaleHeight_; }
  pix::PixPoint bitmapCenter() const { return bitmapCenter_; }
  float bitmapAngle() const { return bitmapAngle_; }
  bool slowDevice() const { return slowDevice_; }
  void setSlowDevice(bool slow) { slowDevice_ = slow; }
  int takePictureOrient() const { return takePictureOrient_; }
  void setTakePictureOrient(int orient) { takePictureOrient_ = orient; }
  int proportionMode() const { return proportionMode_; }
  void setProportionMode(int mode) { proportionMode_ = mode; }
  bool processingFitSize() const { return processingFitSize_; }
  void setProcessingFitSize(bool fit) { processingFitSize_ = fit; }

  const std::shared_ptr<pix::PixView>& pixView() const { return pixView_; }
  const std::shared_ptr<pix::PixStillCamera>& stillCamera() const { return stillCamera_; }
  const std::shared_ptr<pix::PixPicture>& stillImageSource() const { return stillImageSource_; }
  const std::shared_ptr<VXFilterSceneGroup>& sceneFilter() const { return sceneFilter_; }
  const std::shared_ptr<pix::PixOutput>& colorFilter() const { return colorFilter_; }
  const std::shared_ptr<pix::PixPicture>& sourcePicture1() const { return sourcePicture1_; }
  bool refreshPending() const { return stillImageRefreshTimer_ != nullptr; }

 protected:
  plat::RunLoop& loop() const { return *loop_; }
  // Height over width of the view.
  float proportion() const;

 private:
  // The source feeding the group: the still picture, else the camera.
  std::shared_ptr<pix::PixOutput> source() const;
  void connectColorFilter();
  void disconnectColorFilter();

  plat::RunLoop* loop_;
  std::shared_ptr<pix::PixView> pixView_;
  std::shared_ptr<pix::PixStillCamera> stillCamera_;
  std::shared_ptr<pix::PixPicture> stillImageSource_;
  std::shared_ptr<pix::PixFilterGroup> filterGroup_;
  std::shared_ptr<pix::PixOutput> colorFilter_;
  // Whether the colour filter's work ends the scene's last pass.
  bool lookInScene_ = false;
  std::shared_ptr<pix::PixPicture> sourcePicture1_;
  std::shared_ptr<pix::PixPicture> sourcePicture2_;
  std::shared_ptr<VXFilterSceneGroup> sceneFilter_;
  Layers bitmapLayers_;
  bool hasBitmapLayers_ = false;
  float bitmapScaleWidth_ = 1.0f;
  float bitmapScaleHeight_ = 1.0f;
  pix::PixPoint bitmapCenter_{0.5f, 0.5f};
  float bitmapAngle_ = 0.0f;
  std::shared_ptr<plat::Timer> stillImageRefreshTimer_;
  bool slowDevice_ = false;
  bool processingFitSize_ = false;
  int takePictureOrient_ = 0;
  int proportionMode_ = 0;
  int filterType_ = 0;
};

}  // namespace camera
