#pragma once
// Base of the geometry filters that work around a picture point or measure
// distances in a frame corrected for the aspect ratio. The centre is given
// in picture coordinates and uploaded mapped into the input's rotation, so it
// stays on the same picture point however the camera is held. The aspect
// ratio follows the input (height / width, or width / height for quarter
// turns) after every new size, rotation or forced size; a value set by hand
// holds only until the next of those.
//
// Members that have a centre or an aspect ratio make the accessors public.
#include <string>

#include "pix/PixFilter.h"

namespace pix {

// GLSL: the distance between `centre` and `point` after stretching y by the
// uniform `aspectRatio` about the centre, so that a radius is a fraction of
// the image width in both directions. Needs "uniform highp float aspectRatio;"
// declared before it.
extern const char* const kPixAspectDistanceFunction;

class PixGeometryFilter : public PixFilter {
 public:
  void setInputSize(PixSize size, int textureIndex) override;
  void setInputRotation(PixRotationMode rotation, int textureIndex) override;
  void forceProcessingAtSize(PixSize size) override;

 protected:
  // `centreUniform` names the centre uniform; empty when the member has none.
  PixGeometryFilter(const std::string& fragmentShader, const std::string& centreUniform);

  PixPoint center() const { return center_; }
  void setCenter(PixPoint centre);
  float aspectRatio() const { return aspectRatio_; }
  void setAspectRatio(float value);

 private:
  void adjustAspectRatio();

  PixPoint center_{0.5f, 0.5f};
  float aspectRatio_ = 1.0f;
  GLint centerUniform_ = -1;
  GLint aspectRatioUniform_ = -1;
};

}  // namespace pix
