#pragma once
// A device attached to a capture session.
#include <memory>

#include "platform/core/Error.h"
#include "platform/core/Result.h"
#include "platform/media/CaptureDevice.h"

namespace plat {

class CaptureDeviceInput {
 public:
  // The input, or why the device cannot be opened (none, or disconnected).
  static Result<std::shared_ptr<CaptureDeviceInput>> open(std::shared_ptr<CaptureDevice> device) {
    if (!device || !device->isConnected())
      return Error::withDescription("AVFoundationErrorDomain", -11814, "Cannot open the device");
    return std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(std::move(device)));
  }
  // The same, null with `error` (if given) set on failure.
  static std::shared_ptr<CaptureDeviceInput> create(std::shared_ptr<CaptureDevice> device, Error* error = nullptr) {
    auto input = open(std::move(device));
    if (!input.ok() && error) *error = input.error();
    return input.value_or(nullptr);
  }
  const std::shared_ptr<CaptureDevice>& device() const { return device_; }

 private:
  explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}
  std::shared_ptr<CaptureDevice> device_;
};

}  // namespace plat
