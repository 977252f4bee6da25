/*
 * Builds and keeps up a GPU preview chain. A source, which is the still picture when one is set
 * and otherwise the live camera, feeds a filter group. The group holds the scene group that draws
 * the pose layers, plus a separate colour filter unless that look can be folded into the scene's
 * last pass. The group's output goes to a pipeline view, whose frames are posted to a run loop and
 * set as this view's layer contents. switchFilter rebuilds the whole chain, so setFilterType and
 * setStillImageSource only take effect after it; layer moves go straight into the scene group, and
 * in still mode a one-shot timer re-renders the picture.
 */
#include "camera/VXiOS7FilterView.h"

#include <cmath>

#include "camera/UIImageGPU.h"
#include "camera/VXLook.h"
#include "camera/filters/VXFilterBlueInk.h"
#include "camera/filters/VXFilterFresh.h"
#include "camera/filters/VXFilterInk.h"
#include "camera/filters/VXFilterLookup.h"
#include "camera/filters/VXFilterTexture6.h"
#include "camera/filters/VXFilterNormal.h"
#include "camera/filters/VXFilterPoster.h"
#include "camera/filters/VXFilterSceneGroup.h"
#include "camera/detail/BundlePicture.h"
#include "kit/VXCommonClass.h"
#include "pix/PixContext.h"
#include "pix/PixFilterGroup.h"
#include "pix/PixPicture.h"
#include "pix/PixSepiaFilter.h"
#include "pix/PixStillCamera.h"
#include "pix/PixView.h"
#include "platform/core/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"

namespace camera {

namespace {

// The edit-mode still picture is re-rendered at most this often while the
// layers move.
constexpr double kStillRefreshInterval = 0.05;

// Returns null when the output is not also an input.
std::shared_ptr<pix::PixInput> inputOf(const std::shared_ptr<pix::PixOutput>& output) {
  return std::dynamic_pointer_cast<pix::PixInput>(output);
}

}  // namespace

// A null loop falls back to the main run loop. The pipeline view takes the frame's size in points
// at the given content scale.
VXiOS7FilterView::VXiOS7FilterView(const plat::Rect& frame, plat::RunLoop* loop, float contentScale)
    : View(frame), loop_(loop ? loop : &plat::RunLoop::main()) {
  pixView_ = std::make_shared<pix::PixView>(
      pix::PixSize{static_cast<float>(frame.width()), static_cast<float>(frame.height())}, contentScale);
  // Runs on the context queue: the frame, already in the compositor's pixel
  // format, goes to the main loop, which makes it the layer's contents. The
  // layer is held weakly so a frame in flight never reaches a destroyed view.
  std::weak_ptr<plat::Layer> layer = sharedLayer();
  // Only the loop pointer is captured. The destructor clears this handler, so no new frames are
  // posted after the view goes away.
  plat::RunLoop* target = loop_;
  pixView_->setSurfaceHandler([layer, target](const std::shared_ptr<plat::Image>& image) {
    target->post([layer, image] {
      if (auto alive = layer.lock()) alive->setContents(image);
    });
  });
}

// The timer is stopped first so no refresh fires mid-teardown. The chain is detached next, and the
// frame handler is cleared last.
VXiOS7FilterView::~VXiOS7FilterView() {
  if (stillImageRefreshTimer_) stillImageRefreshTimer_->invalidate();
  if (filterGroup_) resetFilterResource();
  pixView_->setSurfaceHandler(nullptr);
}

// Zero-width bounds give 1 instead of dividing by zero; for example, 320 by 480 gives 1.5.
float VXiOS7FilterView::proportion() const {
  const plat::Rect b = bounds();
  return b.width() > 0 ? static_cast<float>(b.height() / b.width()) : 1.0f;
}

// A still picture takes priority over the camera when both are set.
std::shared_ptr<pix::PixOutput> VXiOS7FilterView::source() const {
  if (stillImageSource_) return stillImageSource_;
  return stillCamera_;
}

std::shared_ptr<pix::PixOutput> VXiOS7FilterView::makeColorFilter(int filterType,
                                                                  std::shared_ptr<pix::PixPicture>& picture) {
  // The out-parameter is cleared first so the caller never keeps the previous look's picture. An
  // out-of-range type also gets no picture.
  picture.reset();
  // A type without a look gets the pass-through, so the chain stays whole.
  if (filterType < 0 || filterType >= kFilterTypeCount) return std::make_shared<VXFilterNormal>();
  const VXLook& look = VXLook::at(filterType);
  std::shared_ptr<pix::PixOutput> filter;
  switch (look.kind) {
    case VXLook::Kind::Normal: filter = std::make_shared<VXFilterNormal>(); break;
    case VXLook::Kind::Lookup: filter = std::make_shared<VXFilterLookup>(); break;
    case VXLook::Kind::Poster: filter = std::make_shared<VXFilterPoster>(); break;
    case VXLook::Kind::Ink: filter = std::make_shared<VXFilterInk>(); break;
    case VXLook::Kind::Sepia: filter = std::make_shared<pix::PixSepiaFilter>(); break;
    case VXLook::Kind::Fresh: filter = std::make_shared<VXFilterFresh>(); break;
    case VXLook::Kind::BlueInk: filter = std::make_shared<VXFilterBlueInk>(); break;
  }
  // The look's image is decoded, premultiplied and attached to the filter's input 1. If decoding
  // yields nothing, the picture stays null and input 1 is left unfed.
  if (look.image) {
    picture = detail::premultipliedPicture(UIImageGPU::decodePngNamed(look.image));
    if (picture) picture->addTarget(inputOf(filter), 1);
  }
  return filter;
}

void VXiOS7FilterView::switchFilter() {
  // Any earlier chain is torn down before the new one is built.
  if (filterGroup_) resetFilterResource();
  filterGroup_ = std::make_shared<pix::PixFilterGroup>();
  sceneFilter_ = std::make_shared<VXFilterSceneGroup>(!kit::VXCommonClass::isSlowDevice());
  colorFilter_ = makeColorFilter(filterType_, sourcePicture1_);
  // A look that can end another pass is drawn in the scene's last pass: one
  // full-frame pass fewer per frame. Other colour filters follow the scene.
  auto look = std::dynamic_pointer_cast<VXFilterTexture6>(colorFilter_);
  // A look is folded in only when it is a VXFilterTexture6 with a non-empty lookFunction.
  lookInScene_ = look && !look->lookFunction().empty();
  if (lookInScene_) sceneFilter_->setLook(look);
  // Installed layers are re-applied to the new scene group at the stored centre, scale and angle.
  if (hasBitmapLayers_) {
    sceneFilter_->setBitmapLayers(&bitmapLayers_);
    sceneFilter_->setBitmapCenter(bitmapCenter_, bitmapScaleWidth_, bitmapScaleHeight_, bitmapAngle_, proportion());
  }
  filterGroup_->addFilter(sceneFilter_);
  if (!lookInScene_) {
    sceneFilter_->addTarget(inputOf(colorFilter_));
    filterGroup_->addFilter(colorFilter_);
  }
  // The scene group is always the entry point; the exit is the scene itself or the colour filter,
  // following lookInScene_.
  filterGroup_->setInitialFilters({sceneFilter_});
  if (lookInScene_) filterGroup_->setTerminalFilter(sceneFilter_);
  else filterGroup_->setTerminalFilter(colorFilter_);
  // Only a live camera chain is prepared for image capture.
  if (!stillImageSource_) filterGroup_->prepareForImageCapture();
  // With no source, the chain is built but stays unfed until setStillCamera attaches one.
  if (auto from = source()) from->addTarget(filterGroup_);
  filterGroup_->addTarget(pixView_);
}

void VXiOS7FilterView::resetFilterResource() {
  colorFilter_.reset();
  sourcePicture1_.reset();
  sourcePicture2_.reset();
  if (sceneFilter_) {
    sceneFilter_->resetResource();
    sceneFilter_.reset();
  }
  // The filters and pictures are released even when there is no group to detach.
  if (!filterGroup_) return;
  if (auto from = source()) from->removeTarget(filterGroup_);
  filterGroup_->removeTarget(pixView_);
  filterGroup_.reset();
}

// The camera mode argument is unused. Both links are made again only when a new camera and a chain
// both exist.
void VXiOS7FilterView::setStillCamera(const std::shared_ptr<pix::PixStillCamera>& camera, VXCameraMode) {
  if (filterGroup_) {
    if (stillCamera_) stillCamera_->removeTarget(filterGroup_);
    else filterGroup_->removeTarget(pixView_);
  }
  stillCamera_ = camera;
  if (stillCamera_ && filterGroup_) {
    stillCamera_->addTarget(filterGroup_);
    filterGroup_->addTarget(pixView_);
  }
}

std::shared_ptr<pix::PixImage> VXiOS7FilterView::getProcessedImage() const {
  // Null when there is no chain; otherwise the group's most recently processed output.
  return filterGroup_ ? filterGroup_->imageFromCurrentlyProcessedOutput() : nullptr;
}

void VXiOS7FilterView::setColorFilterRotation(int rotation) {
  // The value is only stored; nothing in the chain is rebuilt.
  if (takePictureOrient_ != rotation) takePictureOrient_ = rotation;
}

void VXiOS7FilterView::setBitmapLayers(const Layers* layers, float scaleWidth, float scaleHeight) {
  // The chain is touched only when layers are set now or were set before, so passing null when
  // none were installed does nothing.
  const bool rewire = layers != nullptr || hasBitmapLayers_;
  hasBitmapLayers_ = layers != nullptr;
  bitmapLayers_ = layers ? *layers : Layers{};
  bitmapScaleWidth_ = std::fabs(scaleWidth);
  bitmapScaleHeight_ = std::fabs(scaleHeight);
  // Scales are taken as absolute values, and a zero in either resets both to 1; for example, (-2,
  // 0) becomes (1, 1).
  if (bitmapScaleWidth_ == 0 || bitmapScaleHeight_ == 0) bitmapScaleWidth_ = bitmapScaleHeight_ = 1.0f;
  // Without a scene group, the values are only stored for the next switchFilter.
  if (!sceneFilter_ || !rewire) return;
  // The chain is rebuilt on the context queue, between two frames, and the
  // source is attached again afterwards so the new first layer filter gets
  // its input texture: a running camera's preview keeps its picture.
  auto from = source();
  auto colorInput = inputOf(colorFilter_);
  const float k = proportion();
  // The call waits for the queue, which is why the lambda can safely capture locals by reference.
  pix::dispatchSyncOnContextQueue([&] {
    if (from) from->removeTarget(filterGroup_);
    if (!lookInScene_) sceneFilter_->removeTarget(colorInput);
    sceneFilter_->setBitmapLayers(hasBitmapLayers_ ? &bitmapLayers_ : nullptr);
    sceneFilter_->setBitmapCenter({0.5f, 0.5f}, bitmapScaleWidth_, bitmapScaleHeight_, bitmapAngle_, k);
    if (!lookInScene_) sceneFilter_->addTarget(colorInput, 0);
    if (from) from->addTarget(filterGroup_);
  });
  // The still picture is rendered again at once so the new layers show.
  if (stillImageSource_) stillImageSource_->processImage();
}

void VXiOS7FilterView::bitmapMoveAndScale(pix::PixPoint center, float scaleWidth, float scaleHeight,
                                          float rotateAngle) {
  const float sw = std::fabs(scaleWidth), sh = std::fabs(scaleHeight);
  // Nothing happens when the absolute scales, centre and angle are all unchanged.
  if (sw == bitmapScaleWidth_ && sh == bitmapScaleHeight_ && center == bitmapCenter_ && rotateAngle == bitmapAngle_)
    return;
  bitmapScaleWidth_ = sw;
  bitmapScaleHeight_ = sh;
  bitmapCenter_ = center;
  bitmapAngle_ = rotateAngle;
  // A zero scale falls back to a width of 1 and a height of width over height; for example, 300 by
  // 400 bounds give 0.75.
  if (bitmapScaleWidth_ == 0 || bitmapScaleHeight_ == 0) {
    const plat::Rect b = bounds();
    bitmapScaleWidth_ = 1.0f;
    bitmapScaleHeight_ = b.height() > 0 ? static_cast<float>(b.width() / b.height()) : 1.0f;
  }
  if (sceneFilter_ && hasBitmapLayers_)
    sceneFilter_->setBitmapCenter(bitmapCenter_, bitmapScaleWidth_, bitmapScaleHeight_, bitmapAngle_, proportion());
  // The timer runs only for a still source and only when none is pending, which gives at most one
  // re-render per interval. It holds the view weakly, and shared_from_this requires the view to be
  // owned by a shared_ptr.
  if (stillImageSource_ && !stillImageRefreshTimer_) {
    std::weak_ptr<VXiOS7FilterView> self = std::static_pointer_cast<VXiOS7FilterView>(shared_from_this());
    stillImageRefreshTimer_ = loop().scheduleTimer(kStillRefreshInterval, false, [self](plat::Timer&) {
      if (auto alive = self.lock()) alive->refreshStillImage();
    });
  }
}

void VXiOS7FilterView::refreshStillImage() {
  if (stillImageSource_ && sceneFilter_) stillImageSource_->processImage();
  // Dropping the timer lets the next move schedule another refresh.
  stillImageRefreshTimer_.reset();
}

}  // namespace camera
