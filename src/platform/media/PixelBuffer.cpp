/*
 * Makes the two kinds of pixel buffer: one BGRA plane, or a full-size luma plane plus an
 * interleaved CbCr plane at half width and half height. Each factory asserts on its sizes, sets
 * the format and size, and fills the planes with their starting bytes.
 */
#include "platform/media/PixelBuffer.h"

#include "platform/core/Assert.h"

namespace plat {

std::shared_ptr<PixelBuffer> PixelBuffer::createBGRA(int width, int height, size_t bytesPerRow) {
  VX_ASSERT(width > 0 && height > 0, "PixelBuffer::createBGRA: empty size");
  std::shared_ptr<PixelBuffer> buffer(new PixelBuffer());
  buffer->format_ = kPixelFormat32BGRA;
  buffer->width_ = width;
  buffer->height_ = height;
  Plane plane;
  plane.width = width;
  plane.height = height;
  // A bytesPerRow below width x 4, including the default 0, is raised to it. For example, width 10
  // with 0 gives 40.
  plane.bytesPerRow = bytesPerRow > static_cast<size_t>(width) * 4 ? bytesPerRow : static_cast<size_t>(width) * 4;
  plane.bytes.assign(plane.bytesPerRow * static_cast<size_t>(height), 0);
  buffer->planes_.push_back(std::move(plane));
  return buffer;
}

std::shared_ptr<PixelBuffer> PixelBuffer::createBiPlanar(uint32_t format, int width, int height) {
  VX_ASSERT(format == kPixelFormat420YpCbCr8BiPlanarFullRange || format == kPixelFormat420YpCbCr8BiPlanarVideoRange,
            "PixelBuffer::createBiPlanar: not a 420 format");
  VX_ASSERT(width > 0 && height > 0 && width % 2 == 0 && height % 2 == 0,
            "PixelBuffer::createBiPlanar: size must be even and non-empty");
  std::shared_ptr<PixelBuffer> buffer(new PixelBuffer());
  buffer->format_ = format;
  buffer->width_ = width;
  buffer->height_ = height;
  Plane luma;
  luma.width = width;
  luma.height = height;
  luma.bytesPerRow = static_cast<size_t>(width);
  luma.bytes.assign(luma.bytesPerRow * static_cast<size_t>(height), 0);
  Plane chroma;
  chroma.width = width / 2;
  chroma.height = height / 2;
  // Each chroma row holds width / 2 Cb,Cr pairs, so it is width bytes long. For example, width 8
  // gives 4 pairs in 8 bytes.
  chroma.bytesPerRow = static_cast<size_t>(width);
  // 128 is the zero of Cb and Cr in both ranges, so pixels left unwritten carry no colour.
  chroma.bytes.assign(chroma.bytesPerRow * static_cast<size_t>(chroma.height), 128);
  buffer->planes_.push_back(std::move(luma));
  buffer->planes_.push_back(std::move(chroma));
  return buffer;
}

}  // namespace plat
