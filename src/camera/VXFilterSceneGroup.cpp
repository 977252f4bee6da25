/*
 * The constructor starts the chain as one pass-through filter. setBitmapLayers tears the chain
 * down through resetResource and rebuilds it. Each layer filter takes the previous filter's output
 * as input 0 and its own uploaded layer picture as input 1. setBitmapCenter then derives each
 * filter's placement from the shared pose placement and that layer's box. resetResource unlinks
 * everything so that a rebuild starts from an empty chain.
 */
#include "camera/VXFilterSceneGroup.h"

#include <cmath>

#include "camera/UIImageGPU.h"
#include "camera/VXFilterNormal.h"
#include "camera/VXFilterSceneBlend.h"
#include "camera/VXFilterSceneColor.h"
#include "camera/detail/BundlePicture.h"
#include "pix/PixPicture.h"
#include "platform/gfx/Image.h"
#include "pose/VXPoseParserLayer.h"

namespace camera {

namespace {
// Layer textures of slow devices are uploaded at this fraction of their size.
constexpr float kLowResLayerScale = 0.7f;
}  // namespace

VXFilterSceneGroup::VXFilterSceneGroup(bool highRes) : highRes_(highRes) {
  addPassThrough();
  setChainEnds();
}

VXFilterSceneGroup::~VXFilterSceneGroup() { resetResource(); }

// Used both at construction and when a layer list turns out empty, so the group always has at
// least one filter for its chain ends.
void VXFilterSceneGroup::addPassThrough() {
  auto normal = std::make_shared<VXFilterNormal>();
  addFilter(normal);
  sceneFilters_.push_back(normal);
}

void VXFilterSceneGroup::setChainEnds() {
  // The group's input enters the first filter and its output leaves the last one, so this must run
  // again after every rebuild.
  setInitialFilters({sceneFilters_.front()});
  setTerminalFilter(sceneFilters_.back());
}

void VXFilterSceneGroup::setBitmapLayers(const Layers* layers) {
  Layers drawn;
  if (layers) {
    for (const auto& layer : *layers)
      if (layer && layer->texture() && layer->texture()->width() > 0 && layer->texture()->height() > 0)
        drawn.push_back(layer);
  }
  bitmapLayers_ = drawn;
  // The group is already a bare pass-through with no pictures, so tearing it down and rebuilding
  // it would only repeat the same chain.
  if (drawn.empty() && sceneFilters_.size() == 1 && sourcePictures_.empty()) return;
  resetResource();
  if (drawn.empty()) {
    addPassThrough();
    setChainEnds();
    return;
  }
  for (size_t i = 0; i < drawn.size(); ++i) {
    const pose::VXPoseParserLayer& layer = *drawn[i];
    std::shared_ptr<VXFilterSceneBlend> filter;
    // Only "Color" or "color" picks the luminance-keeping colour filter; every other mode name
    // goes to createWithBlendmode.
    if (layer.blendMode() == "Color" || layer.blendMode() == "color") filter = std::make_shared<VXFilterSceneColor>();
    else filter = VXFilterSceneBlend::createWithBlendmode(layer.blendMode());
    // Links the previous layer filter's output into this one's input 0; the first filter gets its
    // input 0 from the group's initial filters instead.
    if (i > 0) sceneFilters_.back()->addTarget(filter);
    auto texture = highRes_ ? layer.texture() : UIImageGPU::resizeImage(layer.texture(), kLowResLayerScale);
    auto picture = detail::premultipliedPicture(texture);
    if (picture) {
      // Feeds the layer picture into input 1, the layer slot the shaders sample at the placed
      // coordinates; processImage uploads it once now.
      picture->addTarget(filter, 1);
      picture->processImage();
    }
    filter->setInputRotation(filterOrientation_, 1);
    addFilter(filter);
    if (picture) sourcePictures_.push_back(picture);
    sceneFilters_.push_back(filter);
  }
  setChainEnds();
}

void VXFilterSceneGroup::setBitmapCenter(pix::PixPoint center, float scaleWidth, float scaleHeight,
                                         float rotateAngle, float proportion) {
  bitmapCenter_ = center;
  bitmapScaleWidth_ = scaleWidth;
  bitmapScaleHeight_ = scaleHeight;
  bitmapAngle_ = rotateAngle;
  if (bitmapLayers_.empty() || sceneFilters_.empty()) return;
  const double k = proportion;
  const double t = rotateAngle;
  // Filter i draws layer i, so the loop stops at the shorter of the two lists.
  for (size_t i = 0; i < sceneFilters_.size() && i < bitmapLayers_.size(); ++i) {
    auto* filter = dynamic_cast<VXFilterSceneBlend*>(sceneFilters_[i].get());
    // Skips any filter that is not a layer blend filter.
    if (!filter) continue;
    const plat::Rect& box = bitmapLayers_[i]->bbox();
    // Each layer keeps its offset from the pose centre, scaled and turned
    // with the pose, in the frame's aspect-corrected space.
    const float a = static_cast<float>(scaleWidth * (box.x() + box.width() / 2 - 0.5) / k);
    const float b = static_cast<float>(scaleHeight * (box.y() + box.height() / 2 - 0.5));
    const pix::PixPoint layerCenter{
        static_cast<float>(center.x + k * (a * std::cos(t) - b * std::sin(t))),
        static_cast<float>(center.y + (a * std::sin(t) + b * std::cos(t)))};
    filter->setCenter(layerCenter, static_cast<float>(box.width() * scaleWidth),
                      static_cast<float>(box.height() * scaleHeight), rotateAngle, proportion);
  }
}

void VXFilterSceneGroup::resetResource() {
  // The chain is already torn down, so the destructor and repeated calls do nothing.
  if (sceneFilters_.empty() && sourcePictures_.empty()) return;
  for (size_t i = 0; i < sceneFilters_.size(); ++i) {
    const auto& filter = sceneFilters_[i];
    // Each filter is unlinked from its successor and from its layer picture before removal, so no
    // picture or filter is left feeding a removed filter.
    if (i + 1 < sceneFilters_.size()) filter->removeTarget(sceneFilters_[i + 1]);
    if (i < sourcePictures_.size()) sourcePictures_[i]->removeTarget(filter);
    removeFilter(filter);
    // Layer filters also free their own resources, which a plain removal does not do.
    if (auto* blend = dynamic_cast<VXFilterSceneBlend*>(filter.get())) blend->resetResource();
  }
  sceneFilters_.clear();
  sourcePictures_.clear();
}

}  // namespace camera
