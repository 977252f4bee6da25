#pragma once
// Turns a pose's bitmap layers into a chain of layer filters, one per layer,
// and places every layer in the camera frame by one shared centre, scale and
// angle plus the layer's own box. Without layers it is a single pass-through
// filter. Main thread; uniforms and uploads go to the context queue.
#include <memory>
#include <vector>

#include "pix/PixFilterGroup.h"
#include "pix/PixTypes.h"

namespace pix {
class PixPicture;
}
namespace pose {
class VXPoseParserLayer;
}

namespace camera {

class VXFilterSceneGroup : public pix::PixFilterGroup {
 public:
  using Layers = std::vector<std::shared_ptr<pose::VXPoseParserLayer>>;

  // `highRes` NO uploads layer textures at 0.7 of their size.
  explicit VXFilterSceneGroup(bool highRes);
  ~VXFilterSceneGroup() override;

  // Rebuilds the chain; null and empty both mean no layers. A layer without
  // a texture is skipped (it would have nothing to draw).
  void setBitmapLayers(const Layers* layers);
  // Stores the placement and sends every layer filter its own; `proportion`
  // is the frame's height over width.
  void setBitmapCenter(pix::PixPoint center, float scaleWidth, float scaleHeight, float rotateAngle,
                       float proportion);
  // Tears the chain down (the next setBitmapLayers rebuilds it).
  void resetResource();

  const std::vector<std::shared_ptr<pix::PixPicture>>& sourcePictures() const { return sourcePictures_; }
  const std::vector<std::shared_ptr<pix::PixFilter>>& sceneFilters() const { return sceneFilters_; }
  // The layers each filter of the chain draws, in chain order.
  const Layers& bitmapLayers() const { return bitmapLayers_; }
  pix::PixPoint bitmapCenter() const { return bitmapCenter_; }
  float bitmapScaleWidth() const { return bitmapScaleWidth_; }
  float bitmapScaleHeight() const { return bitmapScaleHeight_; }
  float bitmapAngle() const { return bitmapAngle_; }
  bool highRes() const { return highRes_; }

 private:
  void addPassThrough();
  void setChainEnds();

  std::vector<std::shared_ptr<pix::PixPicture>> sourcePictures_;
  std::vector<std::shared_ptr<pix::PixFilter>> sceneFilters_;
  Layers bitmapLayers_;
  pix::PixPoint bitmapCenter_{0.5f, 0.5f};
  float bitmapScaleWidth_ = 1.0f;
  float bitmapScaleHeight_ = 1.0f;
  float bitmapAngle_ = 0.0f;
  bool highRes_;
  pix::PixRotationMode filterOrientation_ = pix::PixRotationNone;
};

}  // namespace camera
