/*
 * Keeps the scene chain in step with the stored layers, look and placement. setBitmapLayers and
 * setLook store their input and call rebuild, which tears the old chain down with resetResource
 * and lays new passes. setBitmapCenter sends the stored placement to each layer's pass.
 * sourcePictures_ and layerSlots_ run parallel to bitmapLayers_, one entry per drawn layer. Every
 * path through rebuild leaves at least one filter, which setChainEnds needs.
 */
#include "camera/filters/VXFilterSceneGroup.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "camera/UIImageGPU.h"
#include "camera/filters/VXFilterNormal.h"
#include "camera/filters/VXFilterSceneLayers.h"
#include "camera/filters/VXFilterTexture6.h"
#include "camera/detail/BundlePicture.h"
#include "pix/PixPicture.h"
#include "platform/gfx/Image.h"
#include "platform/core/Assert.h"
#include "pose/VXPoseParserLayer.h"

namespace camera {

namespace {
// Layer textures of slow devices are uploaded at this fraction of their size.
constexpr float kLowResLayerScale = 0.7f;
}  // namespace

// Starts as the lone pass-through so the group passes images through before any layers arrive.
VXFilterSceneGroup::VXFilterSceneGroup(bool highRes) : highRes_(highRes) {
  addPassThrough();
  setChainEnds();
}

VXFilterSceneGroup::~VXFilterSceneGroup() { resetResource(); }

void VXFilterSceneGroup::addPassThrough() {
  auto normal = std::make_shared<VXFilterNormal>();
  addFilter(normal);
  sceneFilters_.push_back(normal);
}

void VXFilterSceneGroup::setChainEnds() {
  setInitialFilters({sceneFilters_.front()});
  setTerminalFilter(sceneFilters_.back());
}

void VXFilterSceneGroup::setBitmapLayers(const Layers* layers) {
  Layers drawn;
  // A texture of zero width or height counts as missing.
  if (layers) {
    for (const auto& layer : *layers)
      if (layer && layer->texture() && layer->texture()->width() > 0 && layer->texture()->height() > 0)
        drawn.push_back(layer);
  }
  bitmapLayers_ = drawn;
  // Skips the rebuild when there is nothing to draw, no look, one filter and no pictures.
  if (drawn.empty() && !look_ && sceneFilters_.size() == 1 && sourcePictures_.empty()) return;
  rebuild();
}

void VXFilterSceneGroup::setLook(std::shared_ptr<VXFilterTexture6> look) {
  VX_ASSERT(!look || !look->lookFunction().empty(), "VXFilterSceneGroup::setLook: the filter has no look function");
  look_ = std::move(look);
  rebuild();
  // New passes start without a placement, so one that was already sent is sent again to them.
  if (!bitmapLayers_.empty() && placed_)
    setBitmapCenter(bitmapCenter_, bitmapScaleWidth_, bitmapScaleHeight_, bitmapAngle_, proportion_);
}

void VXFilterSceneGroup::rebuild() {
  const Layers& drawn = bitmapLayers_;
  resetResource();
  if (drawn.empty() && !look_) {
    addPassThrough();
    setChainEnds();
    return;
  }
  if (drawn.empty()) {
    // The look alone: it takes the pass-through's place.
    auto filter = std::make_shared<VXFilterSceneLayers>(std::vector<std::string>{}, look_);
    addFilter(filter);
    sceneFilters_.push_back(filter);
    setChainEnds();
    return;
  }
  // Up to five plain and colour layers share a pass. A map layer (screen,
  // overlay, soft light) reads the result below it as a coordinate in its
  // map, whose steep parts magnify the smallest difference from the 8-bit
  // result a pass stores, and over a few layers those add up past what the
  // eye forgives: it keeps a pass of its own.
  auto isMap = [&](size_t i) {
    return VXFilterSceneLayers::blendForMode(drawn[i]->blendMode()) == VXSceneLayerBlend::Map;
  };
  // With the layers plain, plain, screen and colour, the loop makes three passes: layers 0 and 1
  // stop at the map layer, layer 2 is the map alone, and layer 3 takes the look.
  size_t first = 0;
  while (first < drawn.size()) {
    size_t end = first + 1;
    if (!isMap(first))
      while (end < drawn.size() && end - first < static_cast<size_t>(VXFilterSceneLayers::kMaxLayers) && !isMap(end))
        ++end;
    std::vector<std::string> modes;
    for (size_t i = first; i < end; ++i) modes.push_back(drawn[i]->blendMode());
    // The last pass ends with the look: one pass and framebuffer fewer.
    auto filter = std::make_shared<VXFilterSceneLayers>(modes, end == drawn.size() ? look_ : nullptr);
    // Each pass reads the one before it; the first pass gets the group's input.
    if (!sceneFilters_.empty()) sceneFilters_.back()->addTarget(filter);
    for (size_t i = first; i < end; ++i) {
      const pose::VXPoseParserLayer& layer = *drawn[i];
      // Input 0 is the image below, so a pass's layers sit on inputs 1 and upward.
      const int input = static_cast<int>(i - first) + 1;
      auto texture = highRes_ ? layer.texture() : UIImageGPU::resizeImage(layer.texture(), kLowResLayerScale);
      auto picture = detail::premultipliedPicture(texture);
      // A null picture is still recorded, so sourcePictures_ and layerSlots_ stay indexed by
      // layer.
      if (picture) {
        picture->addTarget(filter, input);
        picture->processImage();
      }
      filter->setInputRotation(filterOrientation_, input);
      sourcePictures_.push_back(picture);
      // The pass index is the size before the push below, which is the index this filter takes.
      layerSlots_.push_back({sceneFilters_.size(), i - first});
    }
    addFilter(filter);
    sceneFilters_.push_back(filter);
    first = end;
  }
  setChainEnds();
}

void VXFilterSceneGroup::setBitmapCenter(pix::PixPoint center, float scaleWidth, float scaleHeight,
                                         float rotateAngle, float proportion) {
  bitmapCenter_ = center;
  bitmapScaleWidth_ = scaleWidth;
  bitmapScaleHeight_ = scaleHeight;
  bitmapAngle_ = rotateAngle;
  proportion_ = proportion;
  // Stored even with no layers, so setLook can send it again after a rebuild.
  placed_ = true;
  if (bitmapLayers_.empty() || sceneFilters_.empty()) return;
  for (size_t i = 0; i < bitmapLayers_.size(); ++i) {
    auto* filter = layersFilterOf(i);
    // Null when the layer has no slot, as after resetResource without a rebuild.
    if (!filter) continue;
    const LayerPlacement p =
        layerPlacement(bitmapLayers_[i]->bbox(), center, scaleWidth, scaleHeight, rotateAngle, proportion);
    filter->setCenter(static_cast<int>(layerSlots_[i].slot), p.center, p.scaleX, p.scaleY,
                      rotateAngle, proportion);
  }
}

VXFilterSceneGroup::LayerPlacement VXFilterSceneGroup::layerPlacement(const plat::Rect& box, pix::PixPoint center,
                                                                     float scaleWidth, float scaleHeight,
                                                                     float rotateAngle, float proportion) {
  // Box (0.6, 0.4, 0.2, 0.2) has its centre 0.2 right of the pose centre. With scales and
  // proportion 1 and an angle of 0 it lands at center.x + 0.2; at a right angle it lands at
  // center.y + 0.2. Dividing a by k and multiplying x by k means k moves only rotated offsets. The
  // scales come out as 0.2 by 0.2.
  const double k = proportion;
  const double t = rotateAngle;
  // Each layer keeps its offset from the pose centre, scaled and turned
  // with the pose, in the frame's aspect-corrected space.
  const float a = static_cast<float>(scaleWidth * (box.x() + box.width() / 2 - 0.5) / k);
  const float b = static_cast<float>(scaleHeight * (box.y() + box.height() / 2 - 0.5));
  return {{static_cast<float>(center.x + k * (a * std::cos(t) - b * std::sin(t))),
           static_cast<float>(center.y + (a * std::sin(t) + b * std::cos(t)))},
          static_cast<float>(box.width() * scaleWidth),
          static_cast<float>(box.height() * scaleHeight)};
}

VXFilterSceneLayers* VXFilterSceneGroup::layersFilterOf(size_t layer) const {
  if (layer >= layerSlots_.size()) return nullptr;
  // at() throws on a pass index past the chain, and the cast gives null for a pass that is not a
  // layer pass.
  return dynamic_cast<VXFilterSceneLayers*>(sceneFilters_.at(layerSlots_[layer].pass).get());
}

void VXFilterSceneGroup::resetResource() {
  if (sceneFilters_.empty() && sourcePictures_.empty()) return;
  // Pictures come off their passes first, while layerSlots_ still records where they are. Then
  // each pass is unlinked from the next, taken out of the group and, if it is a layer pass, has
  // its resources released.
  for (size_t i = 0; i < sourcePictures_.size(); ++i)
    if (sourcePictures_[i] && layersFilterOf(i))
      sourcePictures_[i]->removeTarget(sceneFilters_[layerSlots_[i].pass]);
  for (size_t i = 0; i < sceneFilters_.size(); ++i) {
    const auto& filter = sceneFilters_[i];
    if (i + 1 < sceneFilters_.size()) filter->removeTarget(sceneFilters_[i + 1]);
    removeFilter(filter);
    if (auto* layers = dynamic_cast<VXFilterSceneLayers*>(filter.get())) layers->resetResource();
  }
  // bitmapLayers_, the look and the placement are kept for the next rebuild.
  sceneFilters_.clear();
  sourcePictures_.clear();
  layerSlots_.clear();
}

}  // namespace camera
