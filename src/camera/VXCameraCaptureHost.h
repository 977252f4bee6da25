#pragma once
// What a capture in flight needs of the camera screen it lives on: whether a
// photo can be taken now, the controls it locks while the photo is taken,
// the camera chain that shoots, and where the photo (or the failure) goes.
// Main thread.
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/Error.h"

namespace pix {
class PixImage;
}

namespace camera {

class VXCameraCaptureHost {
 public:
  // The camera's answer; it may come on any thread.
  using Shot = std::function<void(const std::shared_ptr<pix::PixImage>& image, const std::optional<plat::Error>& error)>;

  virtual ~VXCameraCaptureHost() = default;
  // The camera runs and may be used.
  virtual bool captureCameraReady() const = 0;
  // Library mode: there is no capture to give up on.
  virtual bool captureFromLibrary() const = 0;
  virtual bool captureShutterEnabled() const = 0;
  // The front camera with its screen flash switched on.
  virtual bool captureWantsScreenFlash() const = 0;
  // The pose is behind the rate gate: true when the prompt was shown instead.
  virtual bool captureRateGate() = 0;
  // The shutter and every other control, locked while the photo is taken.
  virtual void captureControlsEnabled(bool enabled) = 0;
  // Starts the still capture through the preview's filters; `shot` gets the
  // answer. False when there is no camera chain to shoot with (`shot` is
  // then never called).
  virtual bool captureShoot(Shot shot) = 0;
  // The photo arrived: the camera pauses and the photo is kept.
  virtual void captureTaken(const std::shared_ptr<pix::PixImage>& image) = 0;
  // The capture failed: the user is told.
  virtual void captureFailed(const plat::Error& error) = 0;
  // The flash has gone: the result screen comes up if a photo is kept.
  virtual void captureFinished() = 0;
};

}  // namespace camera
