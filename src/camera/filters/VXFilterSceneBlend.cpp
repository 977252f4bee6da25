/*
 * Builds the one-layer blend filter. The constructor finds the placement uniforms.
 * createWithBlendmode picks the plain or map shader by whether the mode has a blend map, and binds
 * that map's texture to input 2. resetResource unbinds it before the picture is dropped, and the
 * destructor runs it too.
 */
#include "camera/filters/VXFilterSceneBlend.h"

#include "camera/UIImageGPU.h"
#include "camera/filters/VXFilterSceneShaders.h"
#include "camera/detail/BundlePicture.h"
#include "pix/GLProgram.h"
#include "pix/PixContext.h"
#include "pix/PixPicture.h"
#include "pose/PoseBlendMode.h"

namespace camera {

VXFilterSceneBlend::VXFilterSceneBlend(const std::string& fragmentShader) : VXFilterTexture6(fragmentShader) {
  // Runs synchronously so the uniform indices exist before any setter can queue a write that uses
  // them.
  pix::dispatchSyncOnContextQueue([&] {
    textureRotateUniform_ = filterProgram_->uniformIndex("textureRotate");
    textureCenterUniform_ = filterProgram_->uniformIndex("textureCenter");
    textureScaleWidthUniform_ = filterProgram_->uniformIndex("textureScaleWidth");
    textureScaleHeightUniform_ = filterProgram_->uniformIndex("textureScaleHeight");
    textureProportionUniform_ = filterProgram_->uniformIndex("textureProportion");
  });
}

VXFilterSceneBlend::~VXFilterSceneBlend() { resetResource(); }

std::shared_ptr<VXFilterSceneBlend> VXFilterSceneBlend::createWithBlendmode(const std::string& name) {
  const char* mapName = vxSceneBlendMapName(getBlendmode(name));
  // A mode without a map name gets the plain shader and no picture.
  if (!mapName) return std::make_shared<VXFilterSceneBlend>(vxSceneBlendPlainShader());
  auto filter = std::make_shared<VXFilterSceneBlend>(vxSceneBlendMapShader());
  // A map that fails to decode leaves blendPicture_ null and input 2 unset.
  filter->blendPicture_ = detail::premultipliedPicture(UIImageGPU::gpuDecodePngNamed(mapName, 0.5f));
  if (filter->blendPicture_) {
    // The map is sampled, never rendered from: the filter takes the
    // picture's texture on input 2 without becoming its target, so the
    // picture it owns does not own it back.
    auto picture = filter->blendPicture_;
    pix::dispatchSyncOnContextQueue([&] { filter->setInputTexture(picture->textureForOutput(), 2); });
  }
  return filter;
}

int VXFilterSceneBlend::getBlendmode(const std::string& name) { return pose::poseBlendModeIndex(name); }

void VXFilterSceneBlend::setCenter(pix::PixPoint center, float scaleX, float scaleY, float angle, float proportion) {
  setPoint(center, textureCenterUniform_, filterProgram_);
  // The shader gets reciprocals, so a layer drawn at scale 2 sends 0.5.
  setFloat(1.0f / scaleX, textureScaleWidthUniform_, filterProgram_);
  setFloat(1.0f / scaleY, textureScaleHeightUniform_, filterProgram_);
  setFloat(angle, textureRotateUniform_, filterProgram_);
  setFloat(proportion, textureProportionUniform_, filterProgram_);
}

void VXFilterSceneBlend::resetResource() {
  if (!blendPicture_) return;
  // Runs synchronously so input 2 no longer names the picture's texture when the picture is
  // released just after.
  pix::dispatchSyncOnContextQueue([&] { setInputTexture(0, 2); });
  blendPicture_.reset();
}

}  // namespace camera
