#pragma once
// Turns a pose's bitmap layers into a chain of layer passes and places every
// layer in the camera frame by one shared centre, scale and angle plus the
// layer's own box. Each pass (a VXFilterSceneLayers) draws up to five
// layers, so a pose of up to five layers costs one full-frame draw; a map
// layer (screen, overlay, soft light) keeps a pass of its own. Without
// layers it is a single pass-through filter. Given a look (a colour filter
// with a look function), the group ends with it: the last pass does the
// look's work (in the pass-through's place without layers), and the look
// filter itself never draws. Main thread; uniforms and uploads go to the
// context queue.
#include <memory>
#include <vector>

#include "pix/PixFilterGroup.h"
#include "pix/PixTypes.h"
#include "platform/gfx/Geometry.h"

namespace pix {
class PixPicture;
}
namespace pose {
class VXPoseParserLayer;
}

namespace camera {

class VXFilterSceneLayers;
class VXFilterTexture6;

class VXFilterSceneGroup : public pix::PixFilterGroup {
 public:
  using Layers = std::vector<std::shared_ptr<pose::VXPoseParserLayer>>;

  // `highRes` NO uploads layer textures at 0.7 of their size.
  explicit VXFilterSceneGroup(bool highRes);
  ~VXFilterSceneGroup() override;

  // Rebuilds the chain; null and empty both mean no layers. A layer without
  // a texture is skipped (it would have nothing to draw).
  void setBitmapLayers(const Layers* layers);
  // Ends the group with `look` (null: no look) and rebuilds the passes,
  // keeping the placement last sent. The look must have a look function.
  void setLook(std::shared_ptr<VXFilterTexture6> look);
  const std::shared_ptr<VXFilterTexture6>& look() const { return look_; }
  // Stores the placement and sends every layer filter its own; `proportion`
  // is the frame's height over width.
  void setBitmapCenter(pix::PixPoint center, float scaleWidth, float scaleHeight, float rotateAngle,
                       float proportion);
  // Where one layer with box `box` goes for a pose placement: its centre
  // in the frame and its scales.
  struct LayerPlacement {
    pix::PixPoint center;
    float scaleX, scaleY;
  };
  static LayerPlacement layerPlacement(const plat::Rect& box, pix::PixPoint center, float scaleWidth,
                                       float scaleHeight, float rotateAngle, float proportion);
  // Tears the chain down (the next setBitmapLayers rebuilds it).
  void resetResource();

  // One picture per drawn layer, in layer order.
  const std::vector<std::shared_ptr<pix::PixPicture>>& sourcePictures() const { return sourcePictures_; }
  // The passes, first to last: VXFilterSceneLayers of up to five layers
  // each, or the one pass-through filter.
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
  // Makes the passes for the stored layers and look.
  void rebuild();
  void setChainEnds();
  // The pass drawing layer `layer`; null without layers.
  VXFilterSceneLayers* layersFilterOf(size_t layer) const;

  std::vector<std::shared_ptr<pix::PixPicture>> sourcePictures_;
  std::vector<std::shared_ptr<pix::PixFilter>> sceneFilters_;
  // Where each drawn layer is drawn: its pass in sceneFilters_ and its
  // place among that pass's layers.
  struct LayerSlot {
    size_t pass, slot;
  };
  std::vector<LayerSlot> layerSlots_;
  Layers bitmapLayers_;
  pix::PixPoint bitmapCenter_{0.5f, 0.5f};
  float bitmapScaleWidth_ = 1.0f;
  float bitmapScaleHeight_ = 1.0f;
  float bitmapAngle_ = 0.0f;
  float proportion_ = 1.0f;
  bool placed_ = false;
  std::shared_ptr<VXFilterTexture6> look_;
  bool highRes_;
  pix::PixRotationMode filterOrientation_ = pix::PixRotationNone;
};

}  // namespace camera
