#pragma once
// An image view that shows a tent-blurred copy of its image. No screen uses
// it yet; it is kept complete. Main thread.
#include <memory>

#include "platform/ui/ImageView.h"

namespace camera {

class VXiOS7BlurView : public plat::ImageView {
 public:
  VXiOS7BlurView(const plat::Rect& frame, const std::shared_ptr<plat::Image>& image, float blur);

  // 0 shows the image itself; any other level its blurred copy.
  void setBlurSize(float blur, const std::shared_ptr<plat::Image>& image);
  float blurSize() const { return blurSize_; }
  // A blurred copy (the countdown's tent kernel for `level`), or null without an image.
  static std::shared_ptr<plat::Image> blurryImage(const std::shared_ptr<plat::Image>& image, float level);

 private:
  float blurSize_ = 0;
};

}  // namespace camera
