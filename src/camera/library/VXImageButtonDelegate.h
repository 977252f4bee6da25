#pragma once
// What a library thumbnail tells the screen that shows the grid: the album
// photo the user tapped, read at full resolution. The photo picker opens it
// in the camera screen only while it is the top screen. Main thread.

#include <memory>

namespace plat {
class Image;
}

namespace camera {

class VXImageButtonDelegate {
 public:
  virtual ~VXImageButtonDelegate() = default;
  virtual void imageButtonChoseImage(const std::shared_ptr<plat::Image>& image) = 0;
};

}  // namespace camera
