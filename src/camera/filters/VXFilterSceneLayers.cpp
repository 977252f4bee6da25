#include "camera/filters/VXFilterSceneLayers.h"

#include <string>

#include "camera/UIImageGPU.h"
#include "camera/filters/VXFilterSceneBlend.h"
#include "camera/detail/BundlePicture.h"
#include "camera/filters/detail/EmptyInputTexture.h"
#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "pix/PixPicture.h"
#include "platform/core/Assert.h"

namespace camera {

namespace {

constexpr GLint kFirstBlendMapUnit = 8;

constexpr GLint kLookUnit = kFirstBlendMapUnit + VXFilterSceneLayers::kMaxLayers;

std::vector<VXSceneLayerBlend> blendsOf(const std::vector<std::string>& modes, bool look) {
  VX_ASSERT((look || !modes.empty()) && modes.size() <= static_cast<size_t>(VXFilterSceneLayers::kMaxLayers),
            "VXFilterSceneLayers: one to five layers per pass, or a look");
  std::vector<VXSceneLayerBlend> blends;
  for (const auto& mode : modes) blends.push_back(VXFilterSceneLayers::blendForMode(mode));
  return blends;
}

}  // namespace

VXSceneLayerBlend VXFilterSceneLayers::blendForMode(const std::string& name) {
  if (name == "Color" || name == "color") return VXSceneLayerBlend::Colour;
  if (vxSceneBlendMapName(VXFilterSceneBlend::getBlendmode(name))) return VXSceneLayerBlend::Map;
  return VXSceneLayerBlend::Plain;
}

VXFilterSceneLayers::VXFilterSceneLayers(const std::vector<std::string>& blendModes,
                                         std::shared_ptr<VXFilterTexture6> look)
    : VXFilterTexture6(vxSceneLayersVertexShader(blendModes.size()),
                       vxSceneLayersShader(blendsOf(blendModes, look != nullptr), look ? look->lookFunction() : "")),
      look_(std::move(look)) {
  // Input 0 is read only at the fragment's own texel.
  samplesInputAtTexelCentres_ = true;
  for (const auto& mode : blendModes) {
    Layer layer;
    layer.blend = blendForMode(mode);
    if (layer.blend == VXSceneLayerBlend::Map)
      layer.blendPicture = detail::premultipliedPicture(
          UIImageGPU::gpuDecodePngNamed(vxSceneBlendMapName(VXFilterSceneBlend::getBlendmode(mode)), 0.5f));
    layers_.push_back(std::move(layer));
  }
  pix::dispatchSyncOnContextQueue([&] {
    pix::PixContext::useImageProcessingContext();
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    VX_ASSERT(units > kLookUnit, "VXFilterSceneLayers: too few texture units for the blend maps and the look");
    if (look_) lookTextureUniform_ = filterProgram_->uniformIndex("lookTexture");
    for (size_t i = 0; i < layers_.size(); ++i) {
      Layer& layer = layers_[i];
      const std::string n = std::to_string(i);
      layer.centerUniform = filterProgram_->uniformIndex("textureCenter" + n);
      layer.rotateUniform = filterProgram_->uniformIndex("textureRotate" + n);
      layer.scaleWidthUniform = filterProgram_->uniformIndex("textureScaleWidth" + n);
      layer.scaleHeightUniform = filterProgram_->uniformIndex("textureScaleHeight" + n);
      layer.proportionUniform = filterProgram_->uniformIndex("textureProportion" + n);
      if (layer.blend != VXSceneLayerBlend::Map) continue;
      layer.blendMapUniform = filterProgram_->uniformIndex("blendMap" + n);
      // The map is sampled, never rendered from: the filter is not the
      // picture's target, so the picture it owns does not own it back.
      if (layer.blendPicture) layer.blendMapTexture = layer.blendPicture->textureForOutput();
    }
  });
}

VXFilterSceneLayers::~VXFilterSceneLayers() { resetResource(); }

void VXFilterSceneLayers::setCenter(int index, pix::PixPoint center, float scaleX, float scaleY, float angle,
                                    float proportion) {
  const Layer& layer = layers_.at(static_cast<size_t>(index));
  setPoint(center, layer.centerUniform, filterProgram_);
  setFloat(1.0f / scaleX, layer.scaleWidthUniform, filterProgram_);
  setFloat(1.0f / scaleY, layer.scaleHeightUniform, filterProgram_);
  setFloat(angle, layer.rotateUniform, filterProgram_);
  setFloat(proportion, layer.proportionUniform, filterProgram_);
}

void VXFilterSceneLayers::resetResource() {
  bool any = false;
  for (const Layer& layer : layers_) any = any || layer.blendPicture;
  if (!any) return;
  pix::dispatchSyncOnContextQueue([&] {
    for (Layer& layer : layers_) layer.blendMapTexture = 0;
  });
  for (Layer& layer : layers_) layer.blendPicture.reset();
}

void VXFilterSceneLayers::bindAdditionalInputs() {
  VXFilterTexture6::bindAdditionalInputs();
  if (look_) {
    const GLuint texture = look_->inputTexture(1);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(kLookUnit));
    glBindTexture(GL_TEXTURE_2D, texture != 0 ? texture : detail::emptyInputTexture());
    glUniform1i(lookTextureUniform_, kLookUnit);
  }
  for (size_t i = 0; i < layers_.size(); ++i) {
    const Layer& layer = layers_[i];
    if (layer.blend != VXSceneLayerBlend::Map) continue;
    const GLint unit = kFirstBlendMapUnit + static_cast<GLint>(i);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, layer.blendMapTexture != 0 ? layer.blendMapTexture : detail::emptyInputTexture());
    glUniform1i(layer.blendMapUniform, unit);
  }
}

}  // namespace camera
