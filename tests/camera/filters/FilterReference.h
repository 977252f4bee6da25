#pragma once
// CPU references of the camera's colour and layer shaders, for GL tests:
// texture fetches as GL's LINEAR filter with clamped edges does them, and
// colours as floats 0..1.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

#include "pix/PixImage.h"
#include "support/GlTestHarness.h"
#include "platform/gfx/Image.h"

namespace vxtest {

using Color4 = std::array<float, 4>;

// Straight-alpha RGBA of a pipeline image at a pixel.
inline Color4 texelOf(const pix::PixImage& image, int x, int y) {
  x = std::clamp(x, 0, image.width() - 1);
  y = std::clamp(y, 0, image.height() - 1);
  uint8_t c[4];
  image.rgbaAt(x, y, c);
  return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
}

// A bilinear fetch at texture coordinates (u, v); row 0 is v = 0.
inline Color4 sampleOf(const pix::PixImage& image, float u, float v) {
  const float x = u * image.width() - 0.5f, y = v * image.height() - 0.5f;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  Color4 out{};
  for (int i = 0; i < 4; ++i) {
    const float top = texelOf(image, x0, y0)[i] * (1 - fx) + texelOf(image, x0 + 1, y0)[i] * fx;
    const float bottom = texelOf(image, x0, y0 + 1)[i] * (1 - fx) + texelOf(image, x0 + 1, y0 + 1)[i] * fx;
    out[i] = top * (1 - fy) + bottom * fy;
  }
  return out;
}

// Every pixel of `image` through `shade` (the pixel's colour and its
// texture coordinate).
inline std::shared_ptr<pix::PixImage> shadeImage(const pix::PixImage& image,
                                                 const std::function<Color4(const Color4&, float, float)>& shade) {
  auto out = std::make_shared<pix::PixImage>(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      Color4 c = shade(texelOf(image, x, y), (x + 0.5f) / image.width(), (y + 0.5f) / image.height());
      uint8_t* p = out->data() + (static_cast<size_t>(y) * image.width() + x) * 4;
      for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255.0f));
    }
  return out;
}

// A small image of varied colours and alphas (the same on every run).
inline std::shared_ptr<pix::PixImage> variedImage(int width, int height, bool opaque = false) {
  auto image = std::make_shared<pix::PixImage>(width, height);
  uint32_t state = 12345;
  for (size_t i = 0; i < image->bytes().size(); ++i) {
    state = state * 1103515245u + 12345u;
    image->bytes()[i] = static_cast<uint8_t>(state >> 16);
    if (i % 4 == 3) image->bytes()[i] = opaque ? 255 : static_cast<uint8_t>(128 + (state >> 25));
  }
  return image;
}

}  // namespace vxtest
