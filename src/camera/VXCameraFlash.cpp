/*
 * Sets the flash or torch on the first session input whose device has either, under a
 * configuration lock: a torch left lit from torch mode goes out first, then the new mode applies.
 */
#include "camera/VXCameraFlash.h"

#include <memory>

#include "platform/media/CaptureDevice.h"
#include "platform/media/CaptureDeviceInput.h"
#include "platform/media/CaptureSession.h"

namespace camera {

void VXCameraFlash::switchFlashMode(const plat::CaptureSession& session, VXFlashMode mode, VXFlashMode prevmode) {
  std::shared_ptr<plat::CaptureDevice> device;
  for (const auto& input : session.inputs()) {
    if (input && input->device() && (input->device()->hasFlash() || input->device()->hasTorch())) {
      device = input->device();
      break;
    }
  }
  // With no such device, or when the lock fails, the request is dropped with nothing reported.
  if (!device || !device->lockForConfiguration(nullptr)) return;
  if (prevmode == VXFlashMode::Torch && device->hasTorch()) device->setTorchMode(plat::CaptureTorchMode::Off);
  switch (mode) {
    case VXFlashMode::Off: device->setFlashMode(plat::CaptureFlashMode::Off); break;
    case VXFlashMode::On: device->setFlashMode(plat::CaptureFlashMode::On); break;
    case VXFlashMode::Auto: device->setFlashMode(plat::CaptureFlashMode::Auto); break;
    case VXFlashMode::Torch:
      // Torch mode keeps the flash off, so only the torch lights.
      device->setFlashMode(plat::CaptureFlashMode::Off);
      if (device->hasTorch()) device->setTorchMode(plat::CaptureTorchMode::On);
      break;
    // LeaveTorch changes nothing beyond the torch-off step above.
    case VXFlashMode::LeaveTorch: break;
  }
  device->unlockForConfiguration();
}

}  // namespace camera
