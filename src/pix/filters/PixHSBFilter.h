#pragma once
// Hue, saturation and brightness as one colour matrix built on the CPU:
// each adjustment multiplies the stored matrix (colours are row vectors, so
// later adjustments apply after earlier ones) until `reset`.
#include "pix/PixColorMatrixFilter.h"

namespace pix {

class PixHSBFilter : public PixColorMatrixFilter {
 public:
  using Matrix = float[4][4];

  PixHSBFilter();

  void reset();
  void rotateHue(float degrees);
  void adjustSaturation(float saturation);
  void adjustBrightness(float brightness);
  const Matrix& matrix() const { return matrix_; }

 private:
  void updateColorMatrix();

  Matrix matrix_{};
};

}  // namespace pix
