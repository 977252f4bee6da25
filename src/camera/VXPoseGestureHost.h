#pragma once
// What the pose guide's gestures need of the overlay they run on: the view
// the fingers move, the area it moves in, the poses beside it, and where a
// new placement goes. Main thread.
#include <memory>
#include <optional>

#include "platform/gfx/Geometry.h"

namespace plat {
class View;
}

namespace camera {

class VXPoseGestureHost {
 public:
  virtual ~VXPoseGestureHost() = default;
  // The shown pose's view; null without a pose.
  virtual std::shared_ptr<plat::View> gesturePoseView() const = 0;
  virtual plat::Size gestureAreaSize() const = 0;
  // The shown pose (-1 for none) among how many.
  virtual int gesturePoseIndex() const = 0;
  virtual int gesturePoseCount() const = 0;
  // The pose has bitmap layers: only then may two fingers turn it.
  virtual bool gestureCanTurn() const = 0;
  // Keeps the pose view's placement as the target.
  virtual void gestureSave() = 0;
  // Sends the pose view's placement to the preview (with this angle, if given).
  virtual void gesturePush(std::optional<double> angle) = 0;
  // The user moved the guide: face following lets go of it.
  virtual void gestureTookOver() = 0;
  // A flick towards a neighbour that exists: the overlay brings it in.
  virtual void gestureFlick(bool previous) = 0;
};

}  // namespace camera
