#include "platform/media/TestPatternFrameSource.h"

#include <vector>

#include "platform/media/PixelBufferConversion.h"

namespace plat {

std::shared_ptr<PixelBuffer> TestPatternFrameSource::nextFrame(uint32_t pixelFormat, int width, int height) {
  uint64_t index;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    index = frameIndex_++;
  }
  static const uint8_t kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                      {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
  std::vector<uint8_t> bgra(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  const int square = std::max(2, height / 8) & ~1;
  const int squareX = static_cast<int>((index * 2) % static_cast<uint64_t>(std::max(1, width - square)));
  const int squareY = height / 2 - square / 2;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = bgra.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
      const uint8_t* c = kBars[x * 8 / width];
      const bool inSquare = x >= squareX && x < squareX + square && y >= squareY && y < squareY + square;
      p[0] = inSquare ? 128 : c[2];
      p[1] = inSquare ? 128 : c[1];
      p[2] = inSquare ? 128 : c[0];
      p[3] = 255;
    }
  return pixelBufferFromBGRA(bgra.data(), static_cast<size_t>(width) * 4, width, height, pixelFormat);
}

}  // namespace plat
