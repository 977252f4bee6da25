/*
 * Makes frame sources from decoded picture files and frames from them. load keeps the whole
 * picture as RGBA. loadSensorPicture turns it a quarter counter-clockwise and scales it once to a
 * fixed frame size, dropping the decoded image when its block ends. nextFrame stretches the stored
 * RGBA to the asked size, converts it through BGRA into the asked format, and caches the result
 * per format and size under the mutex, so a repeated request returns the same buffer.
 */
#include "platform/media/ImageFrameSource.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/Assert.h"
#include "platform/gfx/Image.h"
#include "platform/media/PixelBufferConversion.h"

namespace plat {

Result<std::shared_ptr<ImageFrameSource>> ImageFrameSource::load(const std::string& path) {
  auto image = VX_TRY(Image::load(path));
  std::string rgba = image->rgbaBytes();
  return std::make_shared<ImageFrameSource>(std::vector<uint8_t>(rgba.begin(), rgba.end()), image->width(),
                                            image->height());
}

Result<std::shared_ptr<ImageFrameSource>> ImageFrameSource::loadSensorPicture(const std::string& path, int width,
                                                                              int height) {
  VX_ASSERT(width > 0 && height > 0, "ImageFrameSource::loadSensorPicture: empty frame size");
  std::vector<uint8_t> frame;
  {
    auto image = VX_TRY(Image::load(path));
    const Image& picture = *image;
    const int w = picture.width(), h = picture.height();
    // The size check comes before the frame is allocated, so a refused picture costs nothing more.
    if (w < kMinPictureSide || h < kMinPictureSide)
      return Error::withDescription(kImageErrorDomain, ImageErrorTooSmall,
                                    "The picture is " + std::to_string(w) + " \u00d7 " + std::to_string(h) +
                                        "; this program shows pictures of at least " +
                                        std::to_string(kMinPictureSide) + " pixels a side.");
    // Frame pixel (x, y) is the turned picture's pixel (x * h / width,
    // y * w / height), which is the picture's (w - 1 - that y, that x).
    // Nearest pixels, as frames of other sizes are made from this one.
    frame.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
      // Frame row y reads one picture column, right to left. For example, with w = 100 and height
      // = 50, y = 0 reads column 99 and y = 49 reads column 1. The 64-bit product keeps y * w from
      // overflowing on large pictures.
      const int column = w - 1 - std::min(w - 1, int(int64_t(y) * w / height));
      for (int x = 0; x < width; ++x) {
        // Frame column x reads picture row x * h / width. For example, with h = 200 and width =
        // 400, x = 399 reads row 199. The min keeps the row inside the picture.
        const RGBA8 p = picture.pixelAt(column, std::min(h - 1, int(int64_t(x) * h / width)));
        uint8_t* d = frame.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        d[0] = p.r;
        d[1] = p.g;
        d[2] = p.b;
        d[3] = p.a;
      }
    }
  }
  // The stored picture already has the frame size, so nextFrame at that size only copies pixels
  // and changes the format.
  return std::make_shared<ImageFrameSource>(std::move(frame), width, height);
}

ImageFrameSource::ImageFrameSource(std::vector<uint8_t> rgba, int width, int height)
    : rgba_(std::move(rgba)), width_(width), height_(height) {}

std::shared_ptr<PixelBuffer> ImageFrameSource::nextFrame(uint32_t pixelFormat, int width, int height) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto key = std::make_tuple(pixelFormat, width, height);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  // Nearest-neighbour stretch into BGRA, then into the asked format.
  std::vector<uint8_t> bgra(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    // Nearest source row. For example, with height_ = 480 and height = 240, y = 1 reads row 2; the
    // min clamps the last rows when scaling up.
    const int sy = std::min(height_ - 1, y * height_ / height);
    for (int x = 0; x < width; ++x) {
      const int sx = std::min(width_ - 1, x * width_ / width);
      const uint8_t* s = rgba_.data() + (static_cast<size_t>(sy) * static_cast<size_t>(width_) + static_cast<size_t>(sx)) * 4;
      uint8_t* d = bgra.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
      // The stored bytes are RGBA, so R and B trade places.
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = s[3];
    }
  }
  // Rows are packed at width x 4 bytes. For the 420 formats, width and height must be even, or
  // createBiPlanar asserts.
  auto buffer = pixelBufferFromBGRA(bgra.data(), static_cast<size_t>(width) * 4, width, height, pixelFormat);
  cache_.emplace(key, buffer);
  return buffer;
}

}  // namespace plat
