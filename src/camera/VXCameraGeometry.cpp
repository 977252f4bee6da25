/*
 * Computes the camera screen's frames and pixel sizes from their arguments alone, reading no
 * state.
 */
#include "camera/VXCameraGeometry.h"

#include <algorithm>
#include <cmath>

namespace camera {

VXPixelSize VXCameraGeometry::libraryTargetSize(int width, int height) {
  // Widened to long long so the product cannot overflow int; 2000 x 1250 = 2,500,000 gives 1000 x
  // 625.
  if (static_cast<long long>(width) * height >= 2500000) return {width / 2, height / 2};
  if (width <= 400 && height < 600) return {width * 2, height * 2};
  return {width, height};
}

plat::Rect VXCameraGeometry::libraryPreviewFrame(int width, int height, bool tall) {
  const double areaHeight = tall ? 477 : 427;
  double w, h;
  // Non-positive sizes fill the whole area and avoid a division by zero.
  if (width <= 0 || height <= 0) {
    w = 320;
    h = areaHeight;
  } else if (static_cast<double>(height) / width <= areaHeight / 320) {
    w = 320;
    h = std::floor(320.0 * height / width);
  } else {
    h = areaHeight;
    w = std::floor(areaHeight * width / height);
  }
  return plat::Rect(std::floor((320 - w) / 2), std::floor((areaHeight - h) / 2), w, h);
}

plat::Rect VXCameraGeometry::cameraPreviewFrame(bool tall) { return plat::Rect(0, tall ? 50 : 0, 320, 427); }

plat::Rect VXCameraGeometry::resultPhotoFrame(int width, int height, bool tall) {
  double w, h;
  if (width <= 0 || height <= 0) {
    w = 320;
    h = 427;
  } else if (width < height) {
    // Portrait photos take the full 427 height: 600 x 800 gives 320 x 427 at x 0.
    w = std::floor(static_cast<double>(width) / height * 427);
    h = 427;
  } else {
    w = 320;
    h = std::floor(static_cast<double>(height) / width * 320);
  }
  // x is not floored, so an odd width leaves a half-point offset.
  return plat::Rect((320 - w) / 2, std::floor((427 - h) / 2) + (tall ? 50 : 0), w, h);
}

plat::Rect VXCameraGeometry::watermarkRect(int width, int height, double markWidth, double markHeight) {
  const double m = std::floor(width * 0.25);
  // A zero mark width gives zero height instead of a division by zero.
  const double h = markWidth > 0 ? m * (markHeight / markWidth) : 0;
  return plat::Rect(width * 0.98 - m, height - height * 0.02 - h, m, h);
}

VXPixelSize VXCameraGeometry::shareSize(int width, int height) {
  const int shorter = std::min(width, height), longer = std::max(width, height);
  if (shorter <= 1024) return {width, height};
  // 3000 x 4000: the longer side becomes 4000 * 1024 / 3000 = 1365 (truncated), so 1024 x 1365.
  const int scaled = static_cast<int>(static_cast<long long>(longer) * 1024 / shorter);
  return width < height ? VXPixelSize{1024, scaled} : VXPixelSize{scaled, 1024};
}

int VXCameraGeometry::shareCropMargin(VXPixelSize size) { return std::max(2, std::max(size.width, size.height) / 100); }

std::string VXCameraGeometry::shareClipBounds(VXPixelSize size) {
  const int d = std::min(size.width, size.height);
  // Odd differences truncate: 1024 x 1365 gives "0,170,1024,1024".
  const int x = (size.width - d) / 2, y = (size.height - d) / 2;
  return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(d) + "," + std::to_string(d);
}

double VXCameraGeometry::digitTop(int count, double bottomBarTop, double topBarBottom) {
  // Count 1 sits at bottomBarTop − 60 and count 10 at topBarBottom, linear in between.
  return (bottomBarTop - 60) - (bottomBarTop - topBarBottom - 60) * (count - 1) / 9.0;
}

// 0.375 s after count 1, falling by 0.025 s per count to 0.15 s at 10; zero at 16 and negative
// above.
double VXCameraGeometry::countUpDelay(int count) { return 0.4 - count / 40.0; }

int VXCameraGeometry::normalisedOrientation(int deviceOrientation) {
  return deviceOrientation == 3 || deviceOrientation == 4 ? deviceOrientation : 1;
}

}  // namespace camera
