#pragma once
// A photo inside a frame image, turned slightly. No screen uses it yet; it
// is kept complete. Main thread.
#include <memory>

#include "platform/ui/ImageView.h"

namespace camera {

class VXFrameView : public plat::ImageView {
 public:
  explicit VXFrameView(const std::shared_ptr<plat::Image>& frameImage);
  void addImage(const std::shared_ptr<plat::Image>& photo);
  const std::shared_ptr<plat::ImageView>& photoImageView() const { return photoImageView_; }

 private:
  std::shared_ptr<plat::ImageView> photoImageView_;
};

}  // namespace camera
