#pragma once
// A value an animation moves between: a number, point, size, rectangle,
// 4x4 transform or colour. Interpolation works between values of one kind.

#include <initializer_list>
#include <variant>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Transform3D.h"

namespace plat {

using AnimationValue = std::variant<double, Point, Size, Rect, Transform3D, Color>;

// a + (b - a) * f, component-wise (transforms element-wise, as the phone
// does for pure scales and translations).
AnimationValue interpolate(const AnimationValue& a, const AnimationValue& b, double f);
// a + b, component-wise (for "by" animations).
AnimationValue addValues(const AnimationValue& a, const AnimationValue& b);

// Keyframe values of one kind, built one at a time (a braced list of
// variants trips a false uninitialised-use warning of the compiler).
template <typename T>
std::vector<AnimationValue> animationValues(std::initializer_list<T> list) {
  std::vector<AnimationValue> v;
  v.reserve(list.size());
  for (const T& t : list) v.emplace_back(std::in_place_type<T>, t);
  return v;
}
// One number as a value, built in place for the same reason.
inline AnimationValue animationNumber(double d) { return AnimationValue(std::in_place_type<double>, d); }

}  // namespace plat
