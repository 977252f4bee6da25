#pragma once
// Tints the image with one colour: the luminance overlaid on `color`, mixed
// with the input by `intensity`.
#include "pix/PixFilter.h"

namespace pix {

class PixMonochromeFilter : public PixFilter {
 public:
  PixMonochromeFilter();

  float intensity() const { return intensity_; }
  void setIntensity(float value);
  const PixVector4& color() const { return color_; }
  // Stores the colour and uploads its red, green and blue.
  void setColor(const PixVector4& color);
  // Uploads only; `color()` keeps the stored value.
  void setColorRed(float red, float green, float blue);

 private:
  float intensity_ = 1.0f;
  PixVector4 color_{0.6f, 0.45f, 0.3f, 1.0f};
  GLint intensityUniform_ = -1;
  GLint filterColorUniform_ = -1;
};

}  // namespace pix
