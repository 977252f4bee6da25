#pragma once
// Composites one pose layer (input 1) onto the image (input 0) with one
// blend mode, placed by a centre, scales, an angle and the frame's aspect
// factor. Screen, overlay and soft light go through a blend map picture on
// input 2, owned by the filter until resetResource; the filter samples
// the picture's texture and is not its target.
#include <memory>
#include <string>

#include "camera/filters/VXFilterTexture6.h"
#include "platform/gfx/Geometry.h"

namespace pix {
class PixPicture;
}

namespace camera {

class VXFilterSceneBlend : public VXFilterTexture6 {
 public:
  // A filter with `fragmentShader` and the placement uniforms.
  explicit VXFilterSceneBlend(const std::string& fragmentShader);
  ~VXFilterSceneBlend() override;
  // The shader for a blend-mode name (plain for names without a map).
  static std::shared_ptr<VXFilterSceneBlend> createWithBlendmode(const std::string& name);
  // Index of a blend-mode name in the pose layers' table, 0 when unknown.
  static int getBlendmode(const std::string& name);

  // Asynchronous on the context queue, like every uniform setter.
  void setCenter(pix::PixPoint center, float scaleX, float scaleY, float angle, float proportion);
  // Takes the blend map off input 2 and releases it.
  void resetResource();

  const std::shared_ptr<pix::PixPicture>& blendPicture() const { return blendPicture_; }
  const plat::Rect& bbox() const { return bbox_; }
  void setBbox(const plat::Rect& bbox) { bbox_ = bbox; }
  float opacity() const { return opacity_; }
  void setOpacity(float opacity) { opacity_ = opacity; }

 private:
  GLint textureRotateUniform_ = -1;
  GLint textureCenterUniform_ = -1;
  GLint textureScaleWidthUniform_ = -1;
  GLint textureScaleHeightUniform_ = -1;
  GLint textureProportionUniform_ = -1;
  std::shared_ptr<pix::PixPicture> blendPicture_;
  plat::Rect bbox_;
  float opacity_ = 1.0f;
};

}  // namespace camera
