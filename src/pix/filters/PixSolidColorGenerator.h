#pragma once
// Fills its output with one colour: rgb from `color`, alpha 1 or, with
// `useExistingAlpha`, the input's alpha. Works without a source once it has
// a size: forcing a processing size renders at once, and a target added
// later gets a frame at once.
#include "pix/PixFilter.h"

namespace pix {

class PixSolidColorGenerator : public PixFilter {
 public:
  PixSolidColorGenerator();

  const PixVector4& color() const { return color_; }
  void setColor(const PixVector4& color);
  void setColorRed(float red, float green, float blue, float alpha);
  bool useExistingAlpha() const { return useExistingAlpha_; }
  void setUseExistingAlpha(bool value);

  void forceProcessingAtSize(PixSize size) override;
  void addTarget(const std::shared_ptr<PixInput>& target, int textureLocation) override;
  using PixOutput::addTarget;

 private:
  PixVector4 color_{0.0f, 0.0f, 0.5f, 1.0f};
  bool useExistingAlpha_ = false;
  GLint colorUniform_ = -1;
  GLint useExistingAlphaUniform_ = -1;
};

}  // namespace pix
