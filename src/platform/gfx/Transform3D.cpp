/*
 * Builds, combines, inverts and applies row-vector 4x4 layer matrices. The factories start from
 * the default identity fields and overwrite only their own entries. translated, scaled and rotated
 * prepend their new matrix through concat, so the new step acts on points before the existing
 * transform. apply and flattened project only the z = 0 plane, dividing by the homogeneous w.
 */
#include "platform/gfx/Transform3D.h"

#include <cmath>

namespace plat {

Transform3D Transform3D::zero() {
  Transform3D t;
  // Clears only the diagonal; every other field is already 0 from the defaults, so all sixteen
  // entries end 0.
  t.m11 = t.m22 = t.m33 = t.m44 = 0;
  return t;
}

Transform3D Transform3D::makeTranslation(double tx, double ty, double tz) {
  Transform3D t;
  t.m41 = tx;
  t.m42 = ty;
  t.m43 = tz;
  return t;
}

Transform3D Transform3D::makeScale(double sx, double sy, double sz) {
  Transform3D t;
  t.m11 = sx;
  t.m22 = sy;
  t.m33 = sz;
  return t;
}

Transform3D Transform3D::makeRotation(double angle, double x, double y, double z) {
  // The axis is normalised first, so (0, 0, 5) rotates exactly like (0, 0, 1).
  double len = std::sqrt(x * x + y * y + z * z);
  if (len == 0) return {};
  x /= len;
  y /= len;
  z /= len;
  double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  Transform3D t;
  // Axis-angle rotation laid out for row vectors. Example: angle pi/2 about z gives c = 0, s = 1,
  // k = 1, so m11 = 0, m12 = 1, m21 = -1, m22 = 0, and (1, 0) maps to (0, 1).
  t.m11 = c + x * x * k;
  t.m12 = x * y * k + z * s;
  t.m13 = x * z * k - y * s;
  t.m21 = x * y * k - z * s;
  t.m22 = c + y * y * k;
  t.m23 = y * z * k + x * s;
  t.m31 = x * z * k + y * s;
  t.m32 = y * z * k - x * s;
  t.m33 = c + z * z * k;
  return t;
}

Transform3D Transform3D::makeAffineTransform(const AffineTransform& a) {
  Transform3D t;
  t.m11 = a.a;
  t.m12 = a.b;
  t.m21 = a.c;
  t.m22 = a.d;
  t.m41 = a.tx;
  t.m42 = a.ty;
  return t;
}

bool Transform3D::isAffine() const {
  // m14 and m24 must be zero too, since apply folds them into w; m33 and m44 must be exactly 1.
  return m13 == 0 && m14 == 0 && m23 == 0 && m24 == 0 && m31 == 0 && m32 == 0 && m33 == 1 && m34 == 0 &&
         m43 == 0 && m44 == 1;
}

AffineTransform Transform3D::affineTransform() const { return {m11, m12, m21, m22, m41, m42}; }

// R = A * B; with row vectors p * A * B, this acts first and b second.
Transform3D Transform3D::concat(const Transform3D& b) const {
  const double A[4][4] = {{m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}};
  const double B[4][4] = {{b.m11, b.m12, b.m13, b.m14},
                          {b.m21, b.m22, b.m23, b.m24},
                          {b.m31, b.m32, b.m33, b.m34},
                          {b.m41, b.m42, b.m43, b.m44}};
  double R[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) R[i][j] = A[i][0] * B[0][j] + A[i][1] * B[1][j] + A[i][2] * B[2][j] + A[i][3] * B[3][j];
  return {R[0][0], R[0][1], R[0][2], R[0][3], R[1][0], R[1][1], R[1][2], R[1][3],
          R[2][0], R[2][1], R[2][2], R[2][3], R[3][0], R[3][1], R[3][2], R[3][3]};
}

Transform3D Transform3D::translated(double tx, double ty, double tz) const {
  // Prepending makes the translation act first: on a scale by 2, translated(10, 0, 0) maps (1, 0)
  // to (11, 0) and then to (22, 0).
  return makeTranslation(tx, ty, tz).concat(*this);
}
Transform3D Transform3D::scaled(double sx, double sy, double sz) const { return makeScale(sx, sy, sz).concat(*this); }
Transform3D Transform3D::rotated(double angle, double x, double y, double z) const {
  return makeRotation(angle, x, y, z).concat(*this);
}

// Adjugate by cofactors over the row-major copy m, then the determinant from the first row against
// the matching cofactors.
Transform3D Transform3D::inverted() const {
  double m[16] = {m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44};
  double inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // A singular or overflowing matrix gives back itself unchanged rather than a matrix of zeros or
  // NaNs.
  if (det == 0 || !std::isfinite(det)) return *this;
  for (double& v : inv) v /= det;
  return {inv[0], inv[1], inv[2],  inv[3],  inv[4],  inv[5],  inv[6],  inv[7],
          inv[8], inv[9], inv[10], inv[11], inv[12], inv[13], inv[14], inv[15]};
}

Point Transform3D::apply(Point p) const {
  // The point is (x, y, 0, 1), so the third row never contributes; w comes from m14, m24 and m44.
  double x = p.x * m11 + p.y * m21 + m41;
  double y = p.x * m12 + p.y * m22 + m42;
  double w = p.x * m14 + p.y * m24 + m44;
  // A w of zero, infinity or NaN is taken as 1, so no division by it happens.
  if (w == 0 || !std::isfinite(w)) w = 1;
  return {x / w, y / w};
}

AffineTransform Transform3D::flattened() const {
  if (isAffine()) return affineTransform();
  // Otherwise the origin's image becomes the translation, and the offsets of the two unit points'
  // images from it become a, b and c, d.
  Point o = apply({0, 0}), ex = apply({1, 0}), ey = apply({0, 1});
  return {ex.x - o.x, ex.y - o.y, ey.x - o.x, ey.y - o.y, o.x, o.y};
}

}  // namespace plat
