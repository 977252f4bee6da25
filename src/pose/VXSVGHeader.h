#pragma once
// The root "svg" of the small path renderer: width, height and viewBox,
// handed to the delegate.

#include <cstdint>

#include "pose/VXSVGElement.h"

namespace pose {

class VXSVGHeader : public VXSVGElement {
 public:
  using VXSVGElement::VXSVGElement;
  void parseAttributes(const xml::XmlAttributes& attributes, plat::GraphicsContext* context) override;
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  const plat::Rect& viewBox() const { return viewBox_; }

 private:
  int32_t width_ = 0, height_ = 0;
  plat::Rect viewBox_;
};

}  // namespace pose
