/*
 * Sets up the colour-matrix filter at full intensity with the fixed sepia matrix that sepiaMatrix
 * returns.
 */
#include "pix/PixSepiaFilter.h"

namespace pix {

PixMatrix4x4 PixSepiaFilter::sepiaMatrix() {
  return {{0.3588f, 0.7044f, 0.1368f, 0.0f},
          {0.2990f, 0.5870f, 0.1140f, 0.0f},
          {0.2392f, 0.4696f, 0.0912f, 0.0f},
          {0.0f, 0.0f, 0.0f, 1.0f}};
}

PixSepiaFilter::PixSepiaFilter() {
  setIntensity(1.0f);
  setColorMatrix(sepiaMatrix());
}

}  // namespace pix
