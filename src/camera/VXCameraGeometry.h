#pragma once
// The camera screen's sizes and places that follow from numbers alone: the
// library photo's working size and preview frame, the result photo's frame,
// the watermark's rectangle, the reduced share copy and its square clip, the
// self-timer digit's height and its count-up steps, and the normalised
// device orientation. Points of the 320-wide screen unless a photo's pixels
// are meant. Pure functions.
#include <string>

#include "platform/gfx/Geometry.h"

namespace camera {

struct VXPixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const VXPixelSize&) const = default;
};

class VXCameraGeometry {
 public:
  VXCameraGeometry() = delete;

  // Library photos of 2,500,000 pixels or more are halved (floored); those
  // at most 400 wide and under 600 high doubled; others keep their size.
  static VXPixelSize libraryTargetSize(int width, int height);
  // The preview of a library photo of that size, fitted and centred in the
  // 320 x (477 tall, else 427) area.
  static plat::Rect libraryPreviewFrame(int width, int height, bool tall);
  // The camera preview: (0, 50 tall else 0, 320, 427).
  static plat::Rect cameraPreviewFrame(bool tall);
  // The photo on the result screen for a photo of that size.
  static plat::Rect resultPhotoFrame(int width, int height, bool tall);
  // Where the watermark of `markWidth` x `markHeight` goes in a photo of
  // `width` x `height` pixels (top-left origin): a quarter of the photo's
  // width (whole pixels), its own aspect, 2 % in from the right and bottom.
  static plat::Rect watermarkRect(int width, int height, double markWidth, double markHeight);
  // The share copy: the shorter side at most 1024, the longer scaled in
  // integer arithmetic.
  static VXPixelSize shareSize(int width, int height);
  // Pixels the share copy loses at its left and top: max(2, longer / 100).
  static int shareCropMargin(VXPixelSize size);
  // "x,y,d,d" of the centred square of a share copy.
  static std::string shareClipBounds(VXPixelSize size);
  // The top of the self-timer digit for count n (1..10): from 60 above the
  // bottom bar up to the top bar's bottom.
  static double digitTop(int count, double bottomBarTop, double topBarBottom);
  // Seconds to the next count-up step after the count reached `count`.
  static double countUpDelay(int count);
  // Unknown, upside down, face up and down count as portrait (1); landscape
  // left (3) and right (4) stay.
  static int normalisedOrientation(int deviceOrientation);
};

}  // namespace camera
