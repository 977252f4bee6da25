#pragma once
// What face following needs of the pose overlay: the view's size and the
// pose view's present placement, and a way to place it. Main thread.
#include "platform/gfx/Geometry.h"

namespace camera {

class VXFaceFollowView {
 public:
  virtual ~VXFaceFollowView() = default;
  virtual plat::Size followViewSize() const = 0;
  virtual plat::Point followPoseCenter() const = 0;
  virtual plat::AffineTransform followPoseTransform() const = 0;
  // Moves the pose view, keeps the placement as its saved one and pushes it
  // to the preview with `angle`.
  virtual void followPlace(plat::Point center, const plat::AffineTransform& transform, double angle) = 0;
};

}  // namespace camera
