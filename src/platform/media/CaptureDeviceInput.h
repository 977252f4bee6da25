#pragma once
// A device attached to a capture session.
#include <memory>

#include "platform/core/Error.h"
#include "platform/media/CaptureDevice.h"

namespace plat {

class CaptureDeviceInput {
 public:
  // Null with `error` set when there is no device.
  static std::shared_ptr<CaptureDeviceInput> create(std::shared_ptr<CaptureDevice> device, Error* error = nullptr) {
    if (!device || !device->isConnected()) {
      if (error) *error = Error::withDescription("AVFoundationErrorDomain", -11814, "Cannot open the device");
      return nullptr;
    }
    return std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(std::move(device)));
  }
  const std::shared_ptr<CaptureDevice>& device() const { return device_; }

 private:
  explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}
  std::shared_ptr<CaptureDevice> device_;
};

}  // namespace plat
