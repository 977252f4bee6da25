#pragma once
// A frame's pixels in memory: 32-bit BGRA in one plane, or bi-planar 4:2:0
// YCbCr (NV12: a luma plane and an interleaved CbCr plane at half size) in
// full range ('420f') or video range ('420v'). Shared between the capture
// thread that fills it and the context queue that uploads it; it is not
// written after it has been handed on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Value.h"

namespace plat {

constexpr uint32_t fourCC(char a, char b, char c, char d) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(d));
}

inline constexpr uint32_t kPixelFormat32BGRA = fourCC('B', 'G', 'R', 'A');
inline constexpr uint32_t kPixelFormat420YpCbCr8BiPlanarFullRange = fourCC('4', '2', '0', 'f');
inline constexpr uint32_t kPixelFormat420YpCbCr8BiPlanarVideoRange = fourCC('4', '2', '0', 'v');

// The YCbCr matrix a frame was encoded with.
enum class YCbCrMatrix : uint8_t { ITU_R_709_2, ITU_R_601_4 };

class PixelBuffer {
 public:
  // A zeroed BGRA buffer; rows padded to `bytesPerRow` when it is larger than width x 4.
  static std::shared_ptr<PixelBuffer> createBGRA(int width, int height, size_t bytesPerRow = 0);
  // A bi-planar 4:2:0 buffer of one of the two 420 formats; width and height even.
  static std::shared_ptr<PixelBuffer> createBiPlanar(uint32_t format, int width, int height);

  uint32_t pixelFormat() const { return format_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool isPlanar() const { return planes_.size() > 1; }
  // Number of planes of a planar buffer; 0 for BGRA, as the platform reports.
  size_t planeCount() const { return isPlanar() ? planes_.size() : 0; }

  uint8_t* baseAddress() { return planes_[0].bytes.data(); }
  const uint8_t* baseAddress() const { return planes_[0].bytes.data(); }
  size_t bytesPerRow() const { return planes_[0].bytesPerRow; }
  uint8_t* baseAddressOfPlane(size_t plane) { return planes_.at(plane).bytes.data(); }
  const uint8_t* baseAddressOfPlane(size_t plane) const { return planes_.at(plane).bytes.data(); }
  size_t bytesPerRowOfPlane(size_t plane) const { return planes_.at(plane).bytesPerRow; }
  int widthOfPlane(size_t plane) const { return planes_.at(plane).width; }
  int heightOfPlane(size_t plane) const { return planes_.at(plane).height; }

  // The memory is always mapped here; locking only marks the access.
  void lockBaseAddress() {}
  void unlockBaseAddress() {}

  YCbCrMatrix ycbcrMatrix() const { return matrix_; }
  void setYCbCrMatrix(YCbCrMatrix matrix) { matrix_ = matrix; }
  // Attachments that travel with the frame (metadata of a photo).
  const Dictionary& attachments() const { return attachments_; }
  void setAttachments(Dictionary attachments) { attachments_ = std::move(attachments); }

 private:
  struct Plane {
    int width = 0;
    int height = 0;
    size_t bytesPerRow = 0;
    std::vector<uint8_t> bytes;
  };
  PixelBuffer() = default;
  uint32_t format_ = kPixelFormat32BGRA;
  int width_ = 0;
  int height_ = 0;
  std::vector<Plane> planes_;
  YCbCrMatrix matrix_ = YCbCrMatrix::ITU_R_709_2;
  Dictionary attachments_;
};

}  // namespace plat
