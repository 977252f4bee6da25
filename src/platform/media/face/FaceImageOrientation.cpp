#include "platform/media/face/FaceImageOrientation.h"

namespace plat {

Size uprightSize(int width, int height, FaceImageOrientation orientation) {
  const bool quarter = orientation == FaceImageOrientation::Right || orientation == FaceImageOrientation::Left;
  return quarter ? Size{double(height), double(width)} : Size{double(width), double(height)};
}

Point storedPixelForUpright(Point p, int width, int height, FaceImageOrientation orientation) {
  switch (orientation) {
    case FaceImageOrientation::Up: return p;
    case FaceImageOrientation::Down: return {width - p.x, height - p.y};
    // Shown turned a quarter clockwise: the upright column counts the stored
    // rows from the bottom, the upright row is the stored column.
    case FaceImageOrientation::Right: return {p.y, height - p.x};
    case FaceImageOrientation::Left: return {width - p.y, p.x};
  }
  return p;
}

Point detectorPointForUpright(Point p, int width, int height, FaceImageOrientation orientation) {
  Point stored = storedPixelForUpright(p, width, height, orientation);
  return {stored.x, height - stored.y};
}

}  // namespace plat
