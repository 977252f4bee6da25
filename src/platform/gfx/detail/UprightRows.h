#pragma once
// Decoded rows of 32-bit pixels copied into a picture turned upright by an
// Exif orientation (1 to 8), so a photo shows as the phone showed it. Rows
// arrive a batch at a time, top to bottom as they are stored; each lands
// where the turn puts it, with no second copy of the whole picture.

#include <cstddef>
#include <cstdint>

namespace plat::detail {

// Whether `orientation` swaps width and height (5 to 8: a quarter turn).
bool orientationSwapsSides(int orientation);

class UprightRows {
 public:
  // `storedWidth` x `storedHeight` is the size as stored; `target` is the
  // upright picture's first pixel, `targetStride` its row length in bytes.
  UprightRows(int orientation, int storedWidth, int storedHeight, uint8_t* target, size_t targetStride);
  // Copies `count` stored rows starting at stored row `firstRow`, each
  // `rowBytes` apart in `rows`.
  void place(const uint8_t* rows, size_t rowBytes, int firstRow, int count) const;

 private:
  int width_;
  uint32_t* target_;
  // Where stored pixel (0, 0) lands, and how far (in pixels of the target)
  // one step right and one step down in the stored picture move it.
  ptrdiff_t origin_ = 0, stepX_ = 1, stepY_ = 0;
};

}  // namespace plat::detail
