/*
 * Produces moving test-pattern frames. nextFrame takes a frame number and the cached bars picture
 * for the requested format and size under the mutex. Outside the lock it builds the frame from
 * that base, renders the square's surrounding BGRA pixels with patternPixels, converts that patch
 * to the format and pastes it in at the same position. takeProblem hands out the reason given at
 * construction.
 */
#include "platform/media/TestPatternFrameSource.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/media/PixelBufferConversion.h"

namespace plat {

namespace {

// Eight RGB triples, one per vertical bar; a pixel's bar is x * 8 / width, so a 640-wide frame
// changes bar every 80 columns.
const uint8_t kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                             {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};

struct Square {
  int x, y, size;
  bool contains(int px, int py) const { return px >= x && px < x + size && py >= y && py < y + size; }
};

// The BGRA pattern over [x0, x1) x [y0, y1) of a `width`-wide frame.
std::vector<uint8_t> patternPixels(int width, int x0, int y0, int x1, int y1, const Square* square) {
  std::vector<uint8_t> bgra(static_cast<size_t>(x1 - x0) * static_cast<size_t>(y1 - y0) * 4);
  uint8_t* p = bgra.data();
  // Pixels are written row by row across the rectangle, matching the tightly packed rows, (x1 -
  // x0) * 4 bytes wide, that callers pass as the row stride.
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, p += 4) {
      const uint8_t* c = kBars[x * 8 / width];
      const bool inSquare = square && square->contains(x, y);
      // Table entries are R, G, B and the output is B, G, R, A, hence the reversed indices; pixels
      // inside the square get 128 in every colour channel.
      p[0] = inSquare ? 128 : c[2];
      p[1] = inSquare ? 128 : c[1];
      p[2] = inSquare ? 128 : c[0];
      p[3] = 255;
    }
  return bgra;
}

// Copies `patch` into `frame` with its top-left corner at (x, y), plane by
// plane (the planes' scales follow from the widths).
void paste(const PixelBuffer& patch, PixelBuffer& frame, int x, int y) {
  // A packed buffer may report zero planes, so at least one pass runs. For a bi-planar frame,
  // plane 1 at half width and height gives scale 2 and 2 bytes per chroma sample; x and y are
  // even, so x / scaleX loses nothing.
  const size_t planes = std::max<size_t>(1, frame.planeCount());
  for (size_t plane = 0; plane < planes; ++plane) {
    const int scaleX = frame.widthOfPlane(0) / frame.widthOfPlane(plane);
    const int scaleY = frame.heightOfPlane(0) / frame.heightOfPlane(plane);
    const size_t bytesPerPixel = !frame.isPlanar() ? 4 : plane == 0 ? 1 : 2;
    const size_t rowBytes = static_cast<size_t>(patch.widthOfPlane(plane)) * bytesPerPixel;
    for (int row = 0; row < patch.heightOfPlane(plane); ++row)
      std::memcpy(frame.baseAddressOfPlane(plane) + static_cast<size_t>(y / scaleY + row) * frame.bytesPerRowOfPlane(plane) +
                      static_cast<size_t>(x / scaleX) * bytesPerPixel,
                  patch.baseAddressOfPlane(plane) + static_cast<size_t>(row) * patch.bytesPerRowOfPlane(plane), rowBytes);
  }
}

}  // namespace

std::string TestPatternFrameSource::takeProblem() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string problem;
  // The swap empties the stored reason, so only the first call returns it and later calls return
  // an empty string.
  problem.swap(problem_);
  return problem;
}

std::shared_ptr<PixelBuffer> TestPatternFrameSource::nextFrame(uint32_t pixelFormat, int width, int height) {
  uint64_t index;
  std::shared_ptr<PixelBuffer> base;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    index = frameIndex_++;
    // The first request for a format and size converts the whole bars picture while holding the
    // lock; later requests reuse it.
    auto& cached = bases_[std::make_tuple(pixelFormat, width, height)];
    if (!cached) {
      auto bars = patternPixels(width, 0, 0, width, height, nullptr);
      cached = pixelBufferFromBGRA(bars.data(), static_cast<size_t>(width) * 4, width, height, pixelFormat);
    }
    base = cached;
  }
  // Example: height 480 gives a 60-pixel square at y 210; x advances 2 pixels per frame and wraps
  // at width - size, 580 for a 640-wide frame. Rounding the size down to even keeps the square on
  // chroma block boundaries.
  const int size = std::max(2, height / 8) & ~1;
  const Square square{static_cast<int>((index * 2) % static_cast<uint64_t>(std::max(1, width - size))),
                      height / 2 - size / 2, size};
  auto frame = std::make_shared<PixelBuffer>(*base);
  // Whole 2 x 2 blocks around the square, so the chroma of its edges comes
  // out as a conversion of the whole picture would give it.
  const int x0 = std::max(0, square.x) & ~1, y0 = std::max(0, square.y) & ~1;
  // With x 10 and size 60, x1 = 71 & ~1 = 70; an odd right edge is rounded up to the next even
  // column, then clipped to the frame.
  const int x1 = std::min(width, (square.x + square.size + 1) & ~1);
  const int y1 = std::min(height, (square.y + square.size + 1) & ~1);
  // Only an empty block range, as for a frame too small to hold the square, returns the frame
  // without a pasted patch.
  if (x1 <= x0 || y1 <= y0) return frame;
  auto pixels = patternPixels(width, x0, y0, x1, y1, &square);
  auto patch = pixelBufferFromBGRA(pixels.data(), static_cast<size_t>(x1 - x0) * 4, x1 - x0, y1 - y0, pixelFormat);
  paste(*patch, *frame, x0, y0);
  return frame;
}

}  // namespace plat
