#pragma once
// Simulated capture devices: cameras at a position with formats and frame
// rates, and a microphone. Cameras take their pictures from a FrameSource.
// The process-wide device list is set up once (the application or a test
// calls setDevices); without that it holds a back camera showing the webcam
// /dev/video0 when one opens, else the test pattern, and a front camera
// showing the test pattern.
//
// Focus and exposure: a camera has points of interest and modes for both,
// changed with the configuration lock held. Setting a focus mode that scans
// (auto-focus, or switching to continuous auto-focus) makes the camera
// adjust its focus for `focusSettleTime` seconds on the main run loop's
// clock; observers of "adjustingFocus" learn both changes on the main loop.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Result.h"
#include "platform/gfx/Geometry.h"
#include "platform/media/FrameSource.h"
#include "platform/media/MediaTime.h"

namespace plat {

enum class MediaType : uint8_t { Video, Audio };
enum class CaptureDevicePosition : int { Unspecified = 0, Back = 1, Front = 2 };

// The numbering of the phone's capture modes.
enum class CaptureFocusMode : int { Locked = 0, AutoFocus = 1, ContinuousAutoFocus = 2 };
enum class CaptureExposureMode : int { Locked = 0, AutoExpose = 1, ContinuousAutoExposure = 2 };

// What a camera's focus and exposure can do. A back camera can do all of
// it; a front camera has a fixed focus (locked only, no focus point).
struct CaptureFocusSupport {
  bool focusPointOfInterest = true;
  bool exposurePointOfInterest = true;
  std::vector<CaptureFocusMode> focusModes = {CaptureFocusMode::Locked, CaptureFocusMode::AutoFocus,
                                              CaptureFocusMode::ContinuousAutoFocus};
  std::vector<CaptureExposureMode> exposureModes = {CaptureExposureMode::Locked, CaptureExposureMode::AutoExpose,
                                                    CaptureExposureMode::ContinuousAutoExposure};
};

// Key of the observable "adjusting focus" state.
inline constexpr const char* kCaptureDeviceAdjustingFocusKey = "adjustingFocus";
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

class CaptureDevice : public std::enable_shared_from_this<CaptureDevice> {
 public:
  // Called with the observed key and its new value.
  using KeyValueHandler = std::function<void(const std::string& key, const Value& newValue)>;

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
  Result<void> lockForConfiguration();
  // The same, with `error` (if given) receiving the failure.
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

  // Focus and exposure. Points of interest are in the camera's frame, (0, 0)
  // top left and (1, 1) bottom right of the landscape sensor, (0.5, 0.5) by
  // default; modes default to the continuous ones the camera supports. The
  // setters need the configuration lock and a supported value (a broken
  // contract aborts, as the phone raised).
  bool isFocusPointOfInterestSupported() const;
  Point focusPointOfInterest() const;
  void setFocusPointOfInterest(Point point);
  bool isFocusModeSupported(CaptureFocusMode mode) const;
  CaptureFocusMode focusMode() const;
  void setFocusMode(CaptureFocusMode mode);
  bool isExposurePointOfInterestSupported() const;
  Point exposurePointOfInterest() const;
  void setExposurePointOfInterest(Point point);
  bool isExposureModeSupported(CaptureExposureMode mode) const;
  CaptureExposureMode exposureMode() const;
  void setExposureMode(CaptureExposureMode mode);
  // True while a focus scan runs.
  bool isAdjustingFocus() const;
  // What this camera can do; resets the points and modes to the defaults.
  void setFocusSupport(CaptureFocusSupport support);
  // How long a focus scan takes (0.3 s by default).
  void setFocusSettleTime(double seconds);

  // Key-value observation of "adjustingFocus": the handler runs on the main
  // run loop after each change, with the new value (a Bool). Remove the
  // observer before the handler's target goes, or hold the target weakly.
  NotificationCenter::Token addObserver(const std::string& key, KeyValueHandler handler);
  void removeObserver(NotificationCenter::Token token);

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

  void requireLock(const char* message) const;
  // A scan starts on the main loop and settles `focusSettleTime_` later,
  // unless a newer scan has started by then.
  void beginFocusScan();
  void settleFocusScan(uint64_t scan);
  void reportAdjustingFocus(bool adjusting);

  CaptureFocusSupport focusSupport_;
  Point focusPoint_{0.5, 0.5};
  Point exposurePoint_{0.5, 0.5};
  CaptureFocusMode focusMode_ = CaptureFocusMode::ContinuousAutoFocus;
  CaptureExposureMode exposureMode_ = CaptureExposureMode::ContinuousAutoExposure;
  double focusSettleTime_ = 0.3;
  bool adjustingFocus_ = false;
  uint64_t focusScan_ = 0;
  // Observers by key; each report is a notification named after the key.
  NotificationCenter observers_;

  std::atomic<bool> hasFlash_{false};
  std::atomic<bool> hasTorch_{false};
  CaptureFlashMode flashMode_ = CaptureFlashMode::Off;
  CaptureTorchMode torchMode_ = CaptureTorchMode::Off;
  std::vector<std::string> lampLog_;
};

}  // namespace plat
