#pragma once
// A 4x4 layer transform in the row-vector convention of the phone's layers:
// a point (x, y, z, 1) times the matrix; m41..m43 hold the translation and
// m34 the perspective term. `concat(a, b)` applies a first, then b.

#include "platform/gfx/Geometry.h"

namespace plat {

struct Transform3D {
  double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
  double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
  double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
  double m41 = 0, m42 = 0, m43 = 0, m44 = 1;
  bool operator==(const Transform3D&) const = default;

  static Transform3D identity() { return {}; }
  static Transform3D zero();
  static Transform3D makeTranslation(double tx, double ty, double tz);
  static Transform3D makeScale(double sx, double sy, double sz);
  // Rotation by `angle` radians about the axis (x, y, z); a zero axis gives the identity.
  static Transform3D makeRotation(double angle, double x, double y, double z);
  static Transform3D makeAffineTransform(const AffineTransform& t);

  bool isIdentity() const { return *this == Transform3D{}; }
  // True when the matrix only maps the plane within itself (no z, no perspective).
  bool isAffine() const;
  // The 2-D part (a = m11, b = m12, c = m21, d = m22, tx = m41, ty = m42).
  AffineTransform affineTransform() const;

  // this, then `next`.
  Transform3D concat(const Transform3D& next) const;
  // The transform applied after a translation / scale / rotation (the phone's
  // CATransform3DTranslate(t, ...) and friends).
  Transform3D translated(double tx, double ty, double tz) const;
  Transform3D scaled(double sx, double sy, double sz) const;
  Transform3D rotated(double angle, double x, double y, double z) const;
  // The inverse, or *this when singular.
  Transform3D inverted() const;

  // Maps a point of the z = 0 plane, with the perspective divide.
  Point apply(Point p) const;
  // The affine map that agrees with `apply` at (0,0), (1,0) and (0,1):
  // exact for affine matrices, the flat approximation of a perspective one.
  AffineTransform flattened() const;
};

}  // namespace plat
