#pragma once
// Camera frames with the astronaut photo in them, for face detection and
// face-following tests. The photo stands upright at `offset` in the upright
// picture (points of the 512 x 512 photo, scale 1) and the frame stores that
// picture turned as `orientation` says, the way a camera held upright
// delivers its frames. The photo's hand-marked landmarks give where the
// eyes and the mouth are.
#include <memory>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/face/FaceImageOrientation.h"
#include "support/TestEnvironment.h"

namespace vxtest {

struct AstronautLandmarks {
  // In pixels of the photo, origin top left; left is the picture's left.
  static constexpr plat::Point kLeftEye{200, 104};
  static constexpr plat::Point kRightEye{246, 104};
  static constexpr plat::Point kMouth{223, 146};
};

inline std::shared_ptr<plat::PixelBuffer> astronautFrame(int width, int height, plat::FaceImageOrientation orientation,
                                                         plat::Point offset) {
  auto photo = plat::Image::load(testDataPath("astronaut.png"));
  if (!photo) return nullptr;
  auto frame = plat::PixelBuffer::createBGRA(width, height);
  // A mid-grey wall around the photo.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = frame->baseAddress() + y * frame->bytesPerRow() + x * 4;
      p[0] = p[1] = p[2] = 128;
      p[3] = 255;
    }
  const plat::Image& image = **photo;
  for (int v = 0; v < image.height(); ++v)
    for (int u = 0; u < image.width(); ++u) {
      plat::Point stored = plat::storedPixelForUpright({offset.x + u + 0.5, offset.y + v + 0.5}, width, height,
                                                       orientation);
      int x = static_cast<int>(stored.x), y = static_cast<int>(stored.y);
      if (x < 0 || y < 0 || x >= width || y >= height) continue;
      plat::RGBA8 c = image.pixelAt(u, v);
      uint8_t* p = frame->baseAddress() + y * frame->bytesPerRow() + x * 4;
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
      p[3] = 255;
    }
  return frame;
}

}  // namespace vxtest
