/*
 * Turns touch, pinch and rotation events into moves of the host's pose view, then asks the host to
 * save the placement, push it to the preview or flick to a neighbour. A drag runs touchesBegan,
 * touchesMoved, then moveEnded, and each event offsets from the down points recorded at the start.
 * Settling animations save and push only if this object still exists.
 */
#include "camera/VXPoseGestures.h"

#include <algorithm>

#include "camera/VXPoseGestureMath.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

namespace camera {

namespace {

// Rebuilds the transform from one uniform scale and an angle, which drops any uneven scale the
// view had.
plat::AffineTransform scaledAndTurnedGuide(double scale, double angle) {
  return plat::AffineTransform::scaling(scale, scale).concat(plat::AffineTransform::rotation(angle));
}

plat::Point insideArea(plat::Point p, plat::Size area) {
  return {std::clamp(p.x, 0.0, area.width), std::clamp(p.y, 0.0, area.height)};
}

}  // namespace

std::shared_ptr<VXPoseGestures> VXPoseGestures::create(plat::RunLoop& loop, VXPoseGestureHost& host) {
  // Must be made through a shared pointer because settle uses weak_from_this.
  return std::shared_ptr<VXPoseGestures>(new VXPoseGestures(loop, host));
}

VXPoseGestures::VXPoseGestures(plat::RunLoop& loop, VXPoseGestureHost& host) : loop_(loop), host_(host) {}

bool VXPoseGestures::hasPose() const { return host_.gesturePoseIndex() != -1 && host_.gesturePoseView(); }

void VXPoseGestures::settle(const std::shared_ptr<plat::View>& view, double seconds, unsigned options, plat::Point center,
                            std::optional<plat::AffineTransform> transform) {
  // The completion holds a weak pointer, so an animation that outlives this object does nothing
  // when it ends.
  std::weak_ptr<VXPoseGestures> weak = weak_from_this();
  plat::View::animate(
      seconds, 0, options,
      [view, center, transform] {
        if (transform) view->setTransform(*transform);
        view->setCenter(center);
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->host_.gestureSave();
        self->host_.gesturePush(std::nullopt);
      });
}

void VXPoseGestures::scalePose(plat::GestureState state, double& recognizerScale, plat::Point location, int touches) {
  auto view = host_.gesturePoseView();
  if (!view) return;
  const plat::Size area = host_.gestureAreaSize();
  const double angle = VXPoseGestureMath::angle(view->transform());
  switch (state) {
    case plat::GestureState::Began:
      gestureDownPoint_ = location;
      poseDownPoint_ = view->center();
      // Seeding the recognizer with the shown mean scale makes the pinch continue from the current
      // size instead of jumping.
      recognizerScale = VXPoseGestureMath::meanScale(view->transform());
      pinchShown_ = recognizerScale;
      break;
    case plat::GestureState::Changed:
      if (touches != 2) break;
      pinchShown_ = VXPoseGestureMath::pinchScale(recognizerScale);
      view->setTransform(scaledAndTurnedGuide(pinchShown_, angle));
      // The centre follows the finger's offset from where the pinch began, with the excess halved
      // past each edge.
      view->setCenter(
          {VXPoseGestureMath::pinchCoordinate(poseDownPoint_.x + location.x - gestureDownPoint_.x, area.width),
           VXPoseGestureMath::pinchCoordinate(poseDownPoint_.y + location.y - gestureDownPoint_.y, area.height)});
      host_.gesturePush(std::nullopt);
      host_.gestureTookOver();
      break;
    case plat::GestureState::Ended:
    case plat::GestureState::Cancelled: {
      // A scale shown as 2.2 settles to 2 over 0.2 s, with the centre moved inside the area. If
      // nothing is out of range, the placement is saved at once.
      const double target = VXPoseGestureMath::settledScale(pinchShown_);
      const plat::Point c = view->center();
      const plat::Point clamped = insideArea(c, area);
      if (target == pinchShown_ && clamped.x == c.x && clamped.y == c.y) {
        host_.gestureSave();
        break;
      }
      settle(view, 0.2, plat::kAnimationOptionAllowUserInteraction, clamped, scaledAndTurnedGuide(target, angle));
      break;
    }
    default: break;
  }
}

void VXPoseGestures::rotatePose(plat::GestureState state, double& recognizerRotation, int touches) {
  auto view = host_.gesturePoseView();
  if (!view || !host_.gestureCanTurn()) return;
  switch (state) {
    // Starting from the current angle makes the turn continue from where the guide stands.
    case plat::GestureState::Began: recognizerRotation = VXPoseGestureMath::angle(view->transform()); break;
    case plat::GestureState::Changed:
      if (touches != 2) break;
      // Keeps the mean scale, replaces only the angle, and sends that angle with the placement.
      view->setTransform(scaledAndTurnedGuide(VXPoseGestureMath::meanScale(view->transform()), recognizerRotation));
      host_.gesturePush(recognizerRotation);
      break;
    case plat::GestureState::Ended:
    case plat::GestureState::Cancelled: host_.gestureSave(); break;
    default: break;
  }
}

void VXPoseGestures::touchesBegan(plat::Point location, int tapCount) {
  if (!hasPose() || tapCount != 1) return;
  touchDownPoint_ = location;
  poseDownPoint_ = host_.gesturePoseView()->center();
}

void VXPoseGestures::touchesMoved(plat::Point location, int tapCount) {
  if (!hasPose() || tapCount != 1) return;
  auto view = host_.gesturePoseView();
  const plat::Size area = host_.gestureAreaSize();
  view->setCenter({VXPoseGestureMath::dragCoordinate(poseDownPoint_.x + location.x - touchDownPoint_.x, area.width),
                   VXPoseGestureMath::dragCoordinate(poseDownPoint_.y + location.y - touchDownPoint_.y, area.height)});
  host_.gestureSave();
  // A downTime_ of 0 means no move yet, so swipe timing starts at the first move rather than at
  // touch-down.
  if (downTime_ == 0) downTime_ = loop_.now();
  host_.gesturePush(std::nullopt);
  host_.gestureTookOver();
}

void VXPoseGestures::moveEnded(plat::Point location) {
  if (!hasPose()) return;
  auto view = host_.gesturePoseView();
  // With no move recorded, the huge dt makes every swipe test fail.
  const double dt = downTime_ > 0 ? loop_.now() - downTime_ : 1e9;
  downTime_ = 0;
  const VXSwipe swipe = VXPoseGestureMath::swipe(location.x - touchDownPoint_.x, location.y - touchDownPoint_.y, dt);
  const int index = host_.gesturePoseIndex(), count = host_.gesturePoseCount();
  const bool previous = swipe == VXSwipe::Right;
  // A right swipe asks for the previous pose and a left swipe for the next, but only when that
  // neighbour exists.
  if ((previous && index > 0) || (swipe == VXSwipe::Left && index < count - 1)) {
    host_.gestureFlick(previous);
    return;
  }
  if (swipe != VXSwipe::None) {
    // No pose that way: the guide springs back to the middle across.
    settle(view, 0.3, plat::kAnimationOptionCurveEaseOut, {160, view->center().y}, std::nullopt);
    return;
  }
  const plat::Point c = view->center();
  const plat::Point clamped = insideArea(c, host_.gestureAreaSize());
  // A guide still inside the area stays put; one past an edge animates back in over 0.3 s.
  if (clamped.x == c.x && clamped.y == c.y) return;
  settle(view, 0.3, plat::kAnimationOptionAllowUserInteraction, clamped, std::nullopt);
}

}  // namespace camera
