#pragma once
// Simulated capture devices: cameras at a position with formats and frame
// rates, and a microphone. Cameras take their pictures from a FrameSource.
// The process-wide device list is set up once (the application or a test
// calls setDevices); without that it holds a back and a front camera showing
// the test pattern.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/media/FrameSource.h"
#include "platform/media/MediaTime.h"

namespace plat {

enum class MediaType : uint8_t { Video, Audio };
enum class CaptureDevicePosition : int { Unspecified = 0, Back = 1, Front = 2 };

// Values as the phone numbers them.
enum class CaptureFlashMode : int { Off = 0, On = 1, Auto = 2 };
enum class CaptureTorchMode : int { Off = 0, On = 1, Auto = 2 };
enum class CaptureAuthorizationStatus : int { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

struct FrameRateRange {
  double minFrameRate = 1;
  double maxFrameRate = 30;
};

struct CaptureDeviceFormat {
  int width = 0;
  int height = 0;
  std::vector<FrameRateRange> videoSupportedFrameRateRanges;
};

class CaptureDevice {
 public:
  CaptureDevice(std::string uniqueID, MediaType mediaType, CaptureDevicePosition position,
                std::vector<CaptureDeviceFormat> formats = {}, std::shared_ptr<FrameSource> source = nullptr);

  static std::vector<std::shared_ptr<CaptureDevice>> devices();
  static std::vector<std::shared_ptr<CaptureDevice>> devicesWithMediaType(MediaType type);
  static std::shared_ptr<CaptureDevice> defaultDeviceWithMediaType(MediaType type);
  static void setDevices(std::vector<std::shared_ptr<CaptureDevice>> devices);
  // A camera with the usual formats (640x480 up to 2592x1944, 1-30 fps).
  static std::shared_ptr<CaptureDevice> makeCamera(std::string uniqueID, CaptureDevicePosition position,
                                                   std::shared_ptr<FrameSource> source);

  const std::string& uniqueID() const { return uniqueID_; }
  MediaType mediaType() const { return mediaType_; }
  CaptureDevicePosition position() const { return position_; }
  const std::vector<CaptureDeviceFormat>& formats() const { return formats_; }
  const CaptureDeviceFormat& activeFormat() const { return formats_.at(activeFormatIndex_); }
  const std::shared_ptr<FrameSource>& frameSource() const { return source_; }
  void setFrameSource(std::shared_ptr<FrameSource> source) { source_ = std::move(source); }
  // The largest format: the size of still pictures.
  const CaptureDeviceFormat& largestFormat() const;

  // A disconnected device (unplugged, or held by another program) cannot be
  // opened as an input.
  bool isConnected() const { return connected_.load(); }
  void setConnected(bool connected) { connected_.store(connected); }

  // Configuration changes need the lock; it fails while another client holds
  // it (or when a test withholds it).
  bool lockForConfiguration(Error* error);
  void unlockForConfiguration();
  void setConfigurationLockAvailable(bool available);

  // Invalid times mean the device default (30 fps). Call with the lock held.
  MediaTime activeVideoMinFrameDuration() const;
  MediaTime activeVideoMaxFrameDuration() const;
  void setActiveVideoMinFrameDuration(MediaTime duration);
  void setActiveVideoMaxFrameDuration(MediaTime duration);
  // Seconds between frames at the current settings.
  double frameInterval() const;

  // The flash and the torch (the flash lamp kept on). Simulated back cameras
  // have both, front cameras neither. Changing a mode needs the
  // configuration lock; a device without the lamp keeps "off".
  bool hasFlash() const { return hasFlash_.load(); }
  bool hasTorch() const { return hasTorch_.load(); }
  void setHasFlash(bool has) { hasFlash_.store(has); }
  void setHasTorch(bool has) { hasTorch_.store(has); }
  CaptureFlashMode flashMode() const;
  void setFlashMode(CaptureFlashMode mode);
  CaptureTorchMode torchMode() const;
  void setTorchMode(CaptureTorchMode mode);
  // Every mode change so far, oldest first (tests read the sequence).
  std::vector<std::string> lampLog() const;

  // Whether the user lets the application use cameras (video) or microphones
  // (audio). Authorised unless a test (or the program, from its options)
  // sets another status.
  static CaptureAuthorizationStatus authorizationStatusForMediaType(MediaType type);
  static void setAuthorizationStatus(MediaType type, CaptureAuthorizationStatus status);

 private:
  std::string uniqueID_;
  MediaType mediaType_;
  CaptureDevicePosition position_;
  std::vector<CaptureDeviceFormat> formats_;
  size_t activeFormatIndex_ = 0;
  std::shared_ptr<FrameSource> source_;
  mutable std::mutex mutex_;
  std::atomic<bool> connected_{true};
  bool locked_ = false;
  bool lockAvailable_ = true;
  MediaTime minFrameDuration_;
  MediaTime maxFrameDuration_;
  std::atomic<bool> hasFlash_{false};
  std::atomic<bool> hasTorch_{false};
  CaptureFlashMode flashMode_ = CaptureFlashMode::Off;
  CaptureTorchMode torchMode_ = CaptureTorchMode::Off;
  std::vector<std::string> lampLog_;
};

}  // namespace plat
