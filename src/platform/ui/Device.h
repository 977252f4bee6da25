#pragma once
// The device: its physical orientation and the notification that reports a
// change. The window, a script or a test turns the device with
// `setOrientation`; while at least one client has asked for orientation
// notifications, each change posts "UIDeviceOrientationDidChangeNotification"
// (sender: the device) on the default notification center from the main run
// loop, so observers run on the main thread.

#include <memory>
#include <mutex>

namespace plat {

// The numbering of the phone's device orientations.
enum class DeviceOrientation : int {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  FaceUp = 5,
  FaceDown = 6,
};

inline constexpr const char* kDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

class Device : public std::enable_shared_from_this<Device> {
 public:
  // The process's device; tests may put a fresh one in its place.
  static Device& current();
  static std::shared_ptr<Device> setCurrent(std::shared_ptr<Device> device);

  // Thread-safe. Portrait until turned.
  DeviceOrientation orientation() const;
  void setOrientation(DeviceOrientation orientation);

  // Calls nest: notifications flow until every begin has had its end.
  void beginGeneratingDeviceOrientationNotifications();
  void endGeneratingDeviceOrientationNotifications();
  bool isGeneratingDeviceOrientationNotifications() const;

 private:
  mutable std::mutex mutex_;
  DeviceOrientation orientation_ = DeviceOrientation::Portrait;
  int generating_ = 0;
};

}  // namespace plat
