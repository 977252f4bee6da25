#pragma once
// The shape shared by the blur groups: the group's input goes to a Gaussian
// blur and to a two-input filter, which gets the sharp frame at input 0 and
// the blurred one at input 1 and mixes them.
#include <memory>
#include <string>

#include "pix/PixFilterGroup.h"

namespace pix {

class PixGaussianBlurFilter;
class PixTwoInputFilter;

class PixBlurMaskGroup : public PixFilterGroup {
 public:
  float blurRadiusInPixels() const;
  void setBlurRadiusInPixels(float radius);

 protected:
  explicit PixBlurMaskGroup(const std::string& maskFragmentShader);

  std::shared_ptr<PixGaussianBlurFilter> blurFilter_;
  std::shared_ptr<PixTwoInputFilter> maskFilter_;
};

}  // namespace pix
