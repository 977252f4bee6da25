#pragma once
// A value an animation moves between: a number, point, size, rectangle,
// 4x4 transform or colour. Interpolation works between values of one kind.

#include <variant>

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

}  // namespace plat
