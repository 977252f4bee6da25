/*
 * Builds a 4x4 colour matrix on the CPU for PixColorMatrixFilter. Each adjustment builds its own
 * matrix and right-multiplies matrix_ by it; because colours are row vectors, the newest step acts
 * last. After every change, updateColorMatrix hands the matrix to the base filter as one column
 * per output channel.
 */
#include "pix/filters/PixHSBFilter.h"

#include <cmath>
#include <cstring>

namespace pix {

namespace {

using Matrix = PixHSBFilter::Matrix;

void identity(Matrix& m) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0f : 0.0f;
}

// a = a * b, through a temporary.
void multiply(Matrix& a, const Matrix& b) {
  // The product goes into t first because every entry still has to read the unchanged rows of a.
  Matrix t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[i][k] * b[k][j];
      t[i][j] = sum;
    }
  std::memcpy(a, t, sizeof(Matrix));
}

void rotateX(Matrix& m, float sine, float cosine) {
  Matrix r;
  identity(r);
  r[1][1] = cosine;
  r[1][2] = sine;
  r[2][1] = -sine;
  r[2][2] = cosine;
  multiply(m, r);
}

void rotateY(Matrix& m, float sine, float cosine) {
  Matrix r;
  identity(r);
  r[0][0] = cosine;
  r[0][2] = -sine;
  r[2][0] = sine;
  r[2][2] = cosine;
  multiply(m, r);
}

void rotateZ(Matrix& m, float sine, float cosine) {
  Matrix r;
  identity(r);
  r[0][0] = cosine;
  r[0][1] = sine;
  r[1][0] = -sine;
  r[1][1] = cosine;
  multiply(m, r);
}

void shearZ(Matrix& m, float dx, float dy) {
  Matrix s;
  identity(s);
  s[0][2] = dx;
  s[1][2] = dy;
  multiply(m, s);
}

// Luminance weights. They sum to 1, so a grey pixel keeps its value under any saturation.
constexpr float kRed = 0.3f, kGreen = 0.59f, kBlue = 0.11f;

}  // namespace

PixHSBFilter::PixHSBFilter() { reset(); }

void PixHSBFilter::reset() {
  identity(matrix_);
  updateColorMatrix();
}

void PixHSBFilter::rotateHue(float degrees) {
  Matrix t;
  identity(t);
  constexpr float kInverseSqrt2 = 0.70710677f;
  constexpr float kInverseSqrt3 = 0.57735026f;
  constexpr float kSqrtTwoThirds = 0.81649661f;
  // These two rotations tilt the grey diagonal onto the z axis, so the later rotation about z
  // spins hues around grey; the last two steps undo them in reverse order.
  rotateX(t, kInverseSqrt2, kInverseSqrt2);
  rotateY(t, -kInverseSqrt3, kSqrtTwoThirds);
  // Where the luminance vector lands, to shear it onto the z axis.
  const float lx = kRed * t[0][0] + kGreen * t[1][0] + kBlue * t[2][0];
  const float ly = kRed * t[0][1] + kGreen * t[1][1] + kBlue * t[2][1];
  const float lz = kRed * t[0][2] + kGreen * t[1][2] + kBlue * t[2][2];
  // Shearing by lx / lz and ly / lz moves the luminance vector onto z, so the hue rotation leaves
  // luminance as it was; the shear is undone right after the rotation.
  const float zsx = lx / lz, zsy = ly / lz;
  shearZ(t, zsx, zsy);
  const double radians = degrees * M_PI / 180.0;
  rotateZ(t, static_cast<float>(std::sin(radians)), static_cast<float>(std::cos(radians)));
  shearZ(t, -zsx, -zsy);
  rotateY(t, kInverseSqrt3, kSqrtTwoThirds);
  rotateX(t, -kInverseSqrt2, kInverseSqrt2);
  multiply(matrix_, t);
  updateColorMatrix();
}

void PixHSBFilter::adjustSaturation(float s) {
  const float weights[3] = {kRed, kGreen, kBlue};
  Matrix a;
  identity(a);
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) a[k][j] = weights[k] * (1.0f - s) + (k == j ? s : 0.0f);
  multiply(matrix_, a);
  updateColorMatrix();
}

void PixHSBFilter::adjustBrightness(float b) {
  Matrix a;
  identity(a);
  // Alpha and the fourth row are left alone.
  a[0][0] = a[1][1] = a[2][2] = b;
  multiply(matrix_, a);
  updateColorMatrix();
}

void PixHSBFilter::updateColorMatrix() {
  // The colour-matrix filter takes one vector per output channel: column j.
  auto column = [&](int j) { return PixVector4{matrix_[0][j], matrix_[1][j], matrix_[2][j], matrix_[3][j]}; };
  setColorMatrix({column(0), column(1), column(2), column(3)});
}

}  // namespace pix
