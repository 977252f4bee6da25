#pragma once
// GL test harness: headless EGL through Mesa's surfaceless platform with a
// small llvmpipe thread pool, plus helpers to feed small synthetic images
// through the pipeline and read them back. Header-only so that only GL tests
// link GL. Everything GL runs on the pipeline's context queue.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "pix/PixContext.h"
#include "pix/PixFilter.h"
#include "pix/PixImage.h"
#include "pix/PixPicture.h"

namespace vxtest {

// An asymmetric 3 x 2 picture (RGBA words): every pixel differs, so a flip or
// a turn always shows.
inline const std::vector<uint32_t> kPixels3x2 = {0xff0000ff, 0x00ff00ff, 0x0000ffff,
                                                 0xffff00ff, 0x00ffffff, 0xff00ffff};

// The largest channel difference between two images of one size, in 1/255 steps.
inline int maxDifference(const pix::PixImage& a, const pix::PixImage& b) {
  if (a.width() != b.width() || a.height() != b.height()) return 256;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      uint8_t p[4], q[4];
      a.rgbaAt(x, y, p);
      b.rgbaAt(x, y, q);
      for (int i = 0; i < 4; ++i) worst = std::max(worst, std::abs(int(p[i]) - int(q[i])));
    }
  return worst;
}

// Call before the first GL use (the fixture does).
inline void configureHeadlessGl() {
  const char* x = getenv("DISPLAY");
  const char* w = getenv("WAYLAND_DISPLAY");
  if (!(x && *x) && !(w && *w)) setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("LP_NUM_THREADS", "2", 0);
}

// An RGBA image from a list of pixels, row by row.
inline std::shared_ptr<pix::PixImage> makeImage(int width, int height, const std::vector<uint32_t>& rgbaPixels) {
  auto image = std::make_shared<pix::PixImage>(width, height);
  for (size_t i = 0; i < rgbaPixels.size() && i < static_cast<size_t>(width * height); ++i) {
    uint32_t p = rgbaPixels[i];
    image->data()[i * 4 + 0] = static_cast<uint8_t>(p >> 24);
    image->data()[i * 4 + 1] = static_cast<uint8_t>(p >> 16);
    image->data()[i * 4 + 2] = static_cast<uint8_t>(p >> 8);
    image->data()[i * 4 + 3] = static_cast<uint8_t>(p);
  }
  return image;
}

inline std::shared_ptr<pix::PixImage> solidImage(int width, int height, uint32_t rgba) {
  return makeImage(width, height, std::vector<uint32_t>(static_cast<size_t>(width * height), rgba));
}

inline uint32_t pixelAt(const pix::PixImage& image, int x, int y) {
  uint8_t c[4];
  image.rgbaAt(x, y, c);
  return (uint32_t{c[0]} << 24) | (uint32_t{c[1]} << 16) | (uint32_t{c[2]} << 8) | c[3];
}

// Processes `picture` and waits until the pass has run on the context queue.
inline void processAndWait(pix::PixPicture& picture) {
  picture.processImage();
  pix::dispatchSyncOnContextQueue([] {});
}

// Runs `image` through `filter` with a picture source and reads the result.
inline std::shared_ptr<pix::PixImage> filterImage(const std::shared_ptr<pix::PixFilter>& filter,
                                                  const std::shared_ptr<pix::PixImage>& image) {
  auto picture = pix::PixPicture::create(image);
  picture->addTarget(filter);
  processAndWait(*picture);
  auto result = filter->newCGImageFromCurrentlyProcessedOutputWithOrientation(pix::PixImageOrientation::Up);
  picture->removeAllTargets();
  return result;
}

// Channel values within `tolerance` (in 1/255 steps).
inline ::testing::AssertionResult colorNear(const pix::PixImage& image, int x, int y, const float expected[4],
                                            int tolerance = 2) {
  uint8_t c[4];
  image.rgbaAt(x, y, c);
  for (int i = 0; i < 4; ++i) {
    float want = std::fmin(std::fmax(expected[i], 0.0f), 1.0f) * 255.0f;
    if (std::fabs(static_cast<float>(c[i]) - want) > static_cast<float>(tolerance))
      return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") channel " << i << " is " << int(c[i])
                                           << ", expected " << want;
  }
  return ::testing::AssertionSuccess();
}

class GlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { configureHeadlessGl(); }
};

}  // namespace vxtest
