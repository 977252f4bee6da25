#pragma once
// The arithmetic of the pose overlay's gestures, kept apart from the views
// so each rule can be checked alone: the pinch's rubber band and its
// settling scale, the drag's soft edges, the swipe test, the placement sent
// to the preview, and the face-follow easing. Pure functions.
#include "platform/gfx/Geometry.h"

namespace camera {

// What the preview gets for a pose view placement (view fractions, scales
// relative to the document, radians).
struct VXPosePlacement {
  plat::Point center;
  double scaleWidth = 1;
  double scaleHeight = 1;
  double angle = 0;
};

enum class VXSwipe : int { None = 0, Left = 1, Right = 2 };

struct VXPoseGestureMath {
  // The scale shown while pinching: soft above 2 (never past 2.4) and below
  // 0.3 (never under 0.24).
  static double pinchScale(double s);
  // Where a released pinch settles: into [0.3, 2].
  static double settledScale(double s);
  // The centre while pinching, one axis: past an edge the excess is halved.
  static double pinchCoordinate(double x, double extent);
  // The centre while dragging, one axis: past an edge a third of the excess,
  // at most 30 points.
  static double dragCoordinate(double x, double extent);
  // A flick of `dx`, `dy` points in `dt` seconds: 0.05..0.3 s, at least 51
  // whole points sideways, mostly sideways and at least 400 points a second.
  static VXSwipe swipe(double dx, double dy, double dt);
  // The preview placement of a pose view with centre `center` and transform
  // `t` in a view of `viewSize`, for a pose document of `documentSize`
  // (document over view, each axis).
  static VXPosePlacement placement(plat::Point center, const plat::AffineTransform& t, plat::Size viewSize,
                                   plat::Size documentSize);
  // Scale and angle of a transform: (sx + sy) / 2 and atan2(b, a).
  static double meanScale(const plat::AffineTransform& t);
  static double angle(const plat::AffineTransform& t);
  // How far the face-follow animation has gone after `tick` of 4 ticks.
  static double easing(int tick);
};

}  // namespace camera
