#include "platform/gfx/detail/UprightRows.h"

#include <cstring>

namespace plat::detail {

bool orientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

UprightRows::UprightRows(int orientation, int storedWidth, int storedHeight, uint8_t* target, size_t targetStride)
    : width_(storedWidth), target_(reinterpret_cast<uint32_t*>(target)) {
  const ptrdiff_t row = ptrdiff_t(targetStride / 4), right = ptrdiff_t(storedWidth) - 1,
                  bottom = ptrdiff_t(storedHeight) - 1;
  // Stored pixel (x, y) goes to column, row of the upright picture:
  // 1 (x, y)  2 (W-1-x, y)  3 (W-1-x, H-1-y)  4 (x, H-1-y)
  // 5 (y, x)  6 (H-1-y, x)  7 (H-1-y, W-1-x)  8 (y, W-1-x)
  switch (orientation) {
    case 2: origin_ = right, stepX_ = -1, stepY_ = row; break;
    case 3: origin_ = bottom * row + right, stepX_ = -1, stepY_ = -row; break;
    case 4: origin_ = bottom * row, stepX_ = 1, stepY_ = -row; break;
    case 5: origin_ = 0, stepX_ = row, stepY_ = 1; break;
    case 6: origin_ = bottom, stepX_ = row, stepY_ = -1; break;
    case 7: origin_ = right * row + bottom, stepX_ = -row, stepY_ = -1; break;
    case 8: origin_ = right * row, stepX_ = -row, stepY_ = 1; break;
    default: origin_ = 0, stepX_ = 1, stepY_ = row; break;
  }
}

void UprightRows::place(const uint8_t* rows, size_t rowBytes, int firstRow, int count) const {
  // Column by column across the batch: a quarter turn writes each stored
  // column as a run of one target row, and the batch's rows stay in cache.
  for (int x = 0; x < width_; ++x) {
    const ptrdiff_t column = origin_ + ptrdiff_t(x) * stepX_;
    for (int r = 0; r < count; ++r)
      std::memcpy(target_ + (column + ptrdiff_t(firstRow + r) * stepY_), rows + size_t(r) * rowBytes + size_t(x) * 4, 4);
  }
}

}  // namespace plat::detail
