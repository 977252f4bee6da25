/*
 * Keeps a process-wide Device, made on first use and swappable, under one global mutex, and each
 * device's orientation and notification count under its own mutex. A turn is recorded at once; the
 * notification is posted to the main run loop only while the count is above zero.
 */
#include "platform/ui/Device.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

namespace plat {

namespace {
std::mutex gCurrentDeviceMutex;
std::shared_ptr<Device> gCurrentDevice;
}  // namespace

Device& Device::current() {
  std::lock_guard<std::mutex> lock(gCurrentDeviceMutex);
  if (!gCurrentDevice) gCurrentDevice = std::make_shared<Device>();
  return *gCurrentDevice;
}

// Hands back the device it replaces, null if none had been made, so the caller decides how long it
// lives.
std::shared_ptr<Device> Device::setCurrent(std::shared_ptr<Device> device) {
  std::lock_guard<std::mutex> lock(gCurrentDeviceMutex);
  std::swap(gCurrentDevice, device);
  return device;
}

DeviceOrientation Device::orientation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return orientation_;
}

void Device::setOrientation(DeviceOrientation orientation) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (orientation_ == orientation) return;
    orientation_ = orientation;
    // The equality test and the count check happen under the lock: turning to the same orientation
    // posts nothing.
    if (generating_ == 0) return;
  }
  // The device is named as sender by address; a device that is gone by the
  // time the loop runs posts nothing.
  std::weak_ptr<Device> self = weak_from_this();
  RunLoop::main().post([self] {
    if (auto device = self.lock()) NotificationCenter::defaultCenter().post(kDeviceOrientationDidChangeNotification, device.get());
  });
}

void Device::beginGeneratingDeviceOrientationNotifications() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++generating_;
}

void Device::endGeneratingDeviceOrientationNotifications() {
  std::lock_guard<std::mutex> lock(mutex_);
  // An extra end is ignored, so the count never drops below zero.
  if (generating_ > 0) --generating_;
}

bool Device::isGeneratingDeviceOrientationNotifications() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return generating_ > 0;
}

}  // namespace plat
