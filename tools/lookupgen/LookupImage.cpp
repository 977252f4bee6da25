/*
 * Builds, loads, samples and encodes the 512 x 512 RGBA lookup image. fromFormula fills each texel
 * with the graded colour of its grid position. fromRGBA adopts decoded bytes of the exact size.
 * texel and sample read floats back the way linear filtering does.
 */
#include "lookupgen/LookupImage.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Image.h"

namespace lookupgen {

namespace {

// Rounds to the nearest value, so 0.5 becomes 128, not 127.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

LookupImage LookupImage::fromFormula(const std::function<Rgb(const Rgb&)>& grade) {
  LookupImage image;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Example: x = 130, y = 70 lies in tile 1 * 8 + 2 = 10, so the input is (2/63, 6/63, 10/63).
      const int tile = (y / kTile) * kTilesPerRow + x / kTile;
      const Rgb in{(x % kTile) / 63.0f, (y % kTile) / 63.0f, tile / 63.0f};
      // A null function leaves the input unchanged; identity() relies on this.
      const Rgb out = grade ? grade(in) : in;
      uint8_t* p = &image.rgba_[(static_cast<size_t>(y) * kSize + x) * 4];
      p[0] = toByte(out[0]);
      p[1] = toByte(out[1]);
      p[2] = toByte(out[2]);
      p[3] = 255;
    }
  }
  return image;
}

LookupImage LookupImage::identity() { return fromFormula(nullptr); }

std::unique_ptr<LookupImage> LookupImage::fromRGBA(const std::string& rgba) {
  std::unique_ptr<LookupImage> image(new LookupImage());
  // Anything other than 512 * 512 * 4 bytes is rejected before copying.
  if (rgba.size() != image->rgba_.size()) return nullptr;
  std::copy(rgba.begin(), rgba.end(), image->rgba_.begin());
  return image;
}

Rgba LookupImage::texel(int x, int y) const {
  x = std::clamp(x, 0, kSize - 1);
  y = std::clamp(y, 0, kSize - 1);
  const uint8_t* p = &rgba_[(static_cast<size_t>(y) * kSize + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Rgba LookupImage::sample(float u, float v) const {
  // Texel centres sit at (x + 0.5) / 512. So u = 0.5 gives fx = 255.5, an even mix of texels 255
  // and 256. And u = 0 gives x0 = -1, which texel clamps to 0.
  const float fx = u * kSize - 0.5f;
  const float fy = v * kSize - 0.5f;
  const int x0 = static_cast<int>(std::floor(fx));
  const int y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - x0;
  const float ty = fy - y0;
  const Rgba a = texel(x0, y0), b = texel(x0 + 1, y0), c = texel(x0, y0 + 1), d = texel(x0 + 1, y0 + 1);
  Rgba out{};
  for (int i = 0; i < 4; ++i) {
    const float top = a[i] + (b[i] - a[i]) * tx;
    const float bottom = c[i] + (d[i] - c[i]) * tx;
    out[i] = top + (bottom - top) * ty;
  }
  return out;
}

std::string LookupImage::encodePNG() const {
  return plat::Image::fromRGBA(rgba_.data(), kSize, kSize)->encodePNG();
}

}  // namespace lookupgen
