#pragma once
// The back camera's flash and torch, set on the first device of a capture
// session that has either. Leaving torch mode is explicit: the previous mode
// says whether a lit torch must go out, and `VXFlashMode::LeaveTorch` does
// only that. A session without such a device ignores every request (the
// flash button then only changes its icon). Main thread.
#include "camera/VXCameraModes.h"

namespace plat {
class CaptureSession;
}

namespace camera {

class VXCameraFlash {
 public:
  static void switchFlashMode(const plat::CaptureSession& session, VXFlashMode mode, VXFlashMode prevmode);
};

}  // namespace camera
