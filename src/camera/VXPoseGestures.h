#pragma once
// The fingers on the pose guide: one finger drags it (soft past the edges)
// and flicks sideways to the previous or next pose, two pinch it (with a
// rubber band past the scale limits, settling back when let go) and turn
// it. It keeps what a gesture started from and applies VXPoseGestureMath;
// the overlay answers through VXPoseGestureHost. Settling runs as a view
// animation and holds this object weakly.
//
// Main thread; the flick's speed is measured on the loop's clock.
#include <memory>
#include <optional>

#include "camera/VXPoseGestureHost.h"
#include "platform/ui/GestureRecognizer.h"

namespace plat {
class RunLoop;
}

namespace camera {

class VXPoseGestures : public std::enable_shared_from_this<VXPoseGestures> {
 public:
  // `host` must outlive the gestures.
  static std::shared_ptr<VXPoseGestures> create(plat::RunLoop& loop, VXPoseGestureHost& host);

  // The recognisers' callbacks: `recognizerScale` / `recognizerRotation`
  // is set back to the pose's own when a gesture begins.
  void scalePose(plat::GestureState state, double& recognizerScale, plat::Point location, int touches);
  void rotatePose(plat::GestureState state, double& recognizerRotation, int touches);
  // One finger; only single taps move the guide.
  void touchesBegan(plat::Point location, int tapCount);
  void touchesMoved(plat::Point location, int tapCount);
  void moveEnded(plat::Point location);

  // The scale the pinch shows now (rubber band included).
  double pinchShown() const { return pinchShown_; }

 private:
  VXPoseGestures(plat::RunLoop& loop, VXPoseGestureHost& host);
  bool hasPose() const;
  // Animates the pose view back inside the area; keeps and sends the placement when done.
  void settle(const std::shared_ptr<plat::View>& view, double seconds, unsigned options, plat::Point center,
              std::optional<plat::AffineTransform> transform);

  plat::RunLoop& loop_;
  VXPoseGestureHost& host_;
  plat::Point gestureDownPoint_, poseDownPoint_, touchDownPoint_;
  double downTime_ = 0;
  double pinchShown_ = 1.0;
};

}  // namespace camera
