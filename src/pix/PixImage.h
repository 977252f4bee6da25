#pragma once
// A bitmap going into or coming out of the pipeline: rows of 4-byte pixels in
// RGBA or BGRA order with straight (not premultiplied) alpha, plus the
// orientation and scale the caller attaches. Read-backs produce RGBA; the
// picture source uploads either order as it stands.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pix/PixTypes.h"

namespace pix {

class PixImage {
 public:
  enum class ByteOrder : uint8_t { RGBA, BGRA };

  PixImage(int width, int height, ByteOrder order = ByteOrder::RGBA)
      : width_(width), height_(height), order_(order),
        pixels_(static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0) * 4, 0) {}

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  size_t bytesPerRow() const { return static_cast<size_t>(width_) * 4; }
  ByteOrder byteOrder() const { return order_; }
  uint8_t* data() { return pixels_.data(); }
  const uint8_t* data() const { return pixels_.data(); }
  std::vector<uint8_t>& bytes() { return pixels_; }
  const std::vector<uint8_t>& bytes() const { return pixels_; }
  // The pixel at (x, y) as red, green, blue, alpha whatever the byte order.
  void rgbaAt(int x, int y, uint8_t out[4]) const {
    const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    const bool bgra = order_ == ByteOrder::BGRA;
    out[0] = bgra ? p[2] : p[0];
    out[1] = p[1];
    out[2] = bgra ? p[0] : p[2];
    out[3] = p[3];
  }

  PixImageOrientation orientation() const { return orientation_; }
  void setOrientation(PixImageOrientation orientation) { orientation_ = orientation; }
  float scale() const { return scale_; }
  void setScale(float scale) { scale_ = scale; }

 private:
  int width_;
  int height_;
  ByteOrder order_;
  std::vector<uint8_t> pixels_;
  PixImageOrientation orientation_ = PixImageOrientation::Up;
  float scale_ = 1.0f;
};

}  // namespace pix
