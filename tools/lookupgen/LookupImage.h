#pragma once
// lookupgen: the one generator and CPU reference for colour lookup images,
// shared by the filter library's lookup looks and the camera's lookup
// filters. Stable API (GL-free, no state):
//
//   lookupgen::LookupImage             512 x 512 straight-alpha RGBA bytes,
//                                      rows top to bottom; row 0 is texture
//                                      coordinate y = 0 once uploaded.
//   LookupImage::identity()            tile n (column n % 8, row n / 8) holds
//                                      (i / 63, j / 63, n / 63) at texel (i, j)
//                                      of its 64 x 64 grid.
//   LookupImage::fromFormula(f)        the identity graded through f, a
//                                      function of an RGB colour (0..1 each).
//   LookupImage::fromRGBA(bytes)       wraps 512 * 512 * 4 bytes (a decoded
//                                      lookup file); null when the size is wrong.
//   image.texel(x, y), image.sample(u, v)
//                                      one texel; a bilinear fetch at texture
//                                      coordinates with edge clamping, as GL's
//                                      LINEAR filter does.
//   image.encodePNG()                  the PNG file's bytes.
//
// The named looks are in Looks.h, the per-pixel reference in
// LookupReference.h.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lookupgen {

using Rgb = std::array<float, 3>;
using Rgba = std::array<float, 4>;

class LookupImage {
 public:
  static constexpr int kSize = 512;
  static constexpr int kTile = 64;
  static constexpr int kTilesPerRow = 8;
  static constexpr int kLevels = 64;

  static LookupImage identity();
  static LookupImage fromFormula(const std::function<Rgb(const Rgb&)>& grade);
  static std::unique_ptr<LookupImage> fromRGBA(const std::string& rgba);

  // Texel (x, y) as 0..1 floats, clamped to the image.
  Rgba texel(int x, int y) const;
  // Bilinear fetch at texture coordinates (u, v) in 0..1, edges clamped.
  Rgba sample(float u, float v) const;

  const std::vector<uint8_t>& rgba() const { return rgba_; }
  std::string encodePNG() const;

 private:
  LookupImage() : rgba_(static_cast<size_t>(kSize) * kSize * 4, 255) {}
  std::vector<uint8_t> rgba_;
};

}  // namespace lookupgen
