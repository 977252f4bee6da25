/*
 * Provides capture devices backed by frame sources: a process-wide list built lazily from
 * defaultDevices on the first devices() call or replaced by setDevices, plus per-media-type
 * authorization that defaults to Authorized. Each device keeps its settings under its own mutex,
 * and the focus, exposure, flash and torch setters assert that lockForConfiguration has set the
 * configuration flag. Focus changes that scan post beginFocusScan to the main run loop, which
 * marks the device adjusting and, after the settle time, clears it unless a newer scan started;
 * each change is posted to observers under kCaptureDeviceAdjustingFocusKey.
 */
#include "platform/media/CaptureDevice.h"

#include <unistd.h>

#include <algorithm>
#include <optional>

#include "platform/core/Assert.h"
#include "platform/core/RunLoop.h"
#include "platform/media/TestPatternFrameSource.h"
#include "platform/media/V4L2FrameSource.h"

namespace plat {

namespace {
// Guards the device list and both authorization overrides; an unset override means Authorized.
std::mutex gDevicesMutex;
std::optional<CaptureAuthorizationStatus> gVideoStatus, gAudioStatus;
// Allocated on first use and never deleted.
std::vector<std::shared_ptr<CaptureDevice>>* gDevices = nullptr;

// The back camera is the first webcam when one can capture, else the test
// pattern; the front camera always shows the pattern.
std::vector<std::shared_ptr<CaptureDevice>> defaultDevices() {
  std::shared_ptr<FrameSource> back = std::make_shared<TestPatternFrameSource>();
  // A webcam is tried only when /dev/video0 is readable and writable; if opening it fails the back
  // camera keeps the test pattern. The microphone is made with no frame source.
  if (access("/dev/video0", R_OK | W_OK) == 0) {
    auto webcam = V4L2FrameSource::open("/dev/video0");
    if (webcam.ok()) back = webcam.value();
  }
  return {CaptureDevice::makeCamera("back-camera", CaptureDevicePosition::Back, back),
          CaptureDevice::makeCamera("front-camera", CaptureDevicePosition::Front,
                                    std::make_shared<TestPatternFrameSource>()),
          std::make_shared<CaptureDevice>("microphone", MediaType::Audio, CaptureDevicePosition::Unspecified)};
}
}  // namespace

CaptureDevice::CaptureDevice(std::string uniqueID, MediaType mediaType, CaptureDevicePosition position,
                             std::vector<CaptureDeviceFormat> formats, std::shared_ptr<FrameSource> source)
    : uniqueID_(std::move(uniqueID)), mediaType_(mediaType), position_(position), formats_(std::move(formats)),
      source_(std::move(source)) {
  // A device made without formats gets one 640x480 format, so largestFormat has an element to
  // return.
  if (formats_.empty()) formats_.push_back({640, 480, {{1, 30}}});
}

std::shared_ptr<CaptureDevice> CaptureDevice::makeCamera(std::string uniqueID, CaptureDevicePosition position,
                                                         std::shared_ptr<FrameSource> source) {
  std::vector<CaptureDeviceFormat> formats = {
      {640, 480, {{1, 30}}}, {1280, 720, {{1, 30}}}, {1920, 1080, {{1, 30}}}, {2592, 1944, {{1, 15}}}};
  auto camera = std::make_shared<CaptureDevice>(std::move(uniqueID), MediaType::Video, position, std::move(formats),
                                                std::move(source));
  // The front camera gets fixed focus, with no point of interest and only Locked, so
  // setFocusSupport picks Locked; flash and torch exist only on the back camera.
  if (position == CaptureDevicePosition::Front) {
    CaptureFocusSupport fixedFocus;
    fixedFocus.focusPointOfInterest = false;
    fixedFocus.focusModes = {CaptureFocusMode::Locked};
    camera->setFocusSupport(fixedFocus);
  }
  camera->setHasFlash(position == CaptureDevicePosition::Back);
  camera->setHasTorch(position == CaptureDevicePosition::Back);
  return camera;
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::devices() {
  std::lock_guard<std::mutex> lock(gDevicesMutex);
  // Defaults are built on the first call only if setDevices has not run; callers get a copy of the
  // list that shares the same device objects.
  if (!gDevices) gDevices = new std::vector<std::shared_ptr<CaptureDevice>>(defaultDevices());
  return *gDevices;
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::devicesWithMediaType(MediaType type) {
  std::vector<std::shared_ptr<CaptureDevice>> result;
  for (auto& device : devices())
    if (device->mediaType() == type) result.push_back(device);
  return result;
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDeviceWithMediaType(MediaType type) {
  auto list = devicesWithMediaType(type);
  return list.empty() ? nullptr : list.front();
}

void CaptureDevice::setDevices(std::vector<std::shared_ptr<CaptureDevice>> devices) {
  std::lock_guard<std::mutex> lock(gDevicesMutex);
  // Makes the list if needed, so a setDevices before any devices() call means defaultDevices never
  // runs.
  if (!gDevices) gDevices = new std::vector<std::shared_ptr<CaptureDevice>>();
  *gDevices = std::move(devices);
}

const CaptureDeviceFormat& CaptureDevice::largestFormat() const {
  // Compares pixel area in long; among the camera formats 2592 x 1944 = 5,038,848 wins, and of
  // equal areas the first is returned.
  return *std::max_element(formats_.begin(), formats_.end(), [](const auto& a, const auto& b) {
    return static_cast<long>(a.width) * a.height < static_cast<long>(b.width) * b.height;
  });
}

Result<void> CaptureDevice::lockForConfiguration() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Not reentrant: a second lock fails until unlockForConfiguration, whatever the thread, since
  // the lock is a flag and not held by a thread.
  if (locked_ || !lockAvailable_)
    return Error::withDescription("AVFoundationErrorDomain", -11852, "Cannot lock the device");
  locked_ = true;
  return {};
}

bool CaptureDevice::lockForConfiguration(Error* error) {
  auto locked = lockForConfiguration();
  // Copies the error only when the caller gives somewhere to put it.
  if (!locked.ok() && error) *error = locked.error();
  return locked.ok();
}

void CaptureDevice::unlockForConfiguration() {
  std::lock_guard<std::mutex> lock(mutex_);
  locked_ = false;
}

void CaptureDevice::setConfigurationLockAvailable(bool available) {
  std::lock_guard<std::mutex> lock(mutex_);
  lockAvailable_ = available;
}

MediaTime CaptureDevice::activeVideoMinFrameDuration() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return minFrameDuration_;
}

MediaTime CaptureDevice::activeVideoMaxFrameDuration() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return maxFrameDuration_;
}

void CaptureDevice::setActiveVideoMinFrameDuration(MediaTime duration) {
  std::lock_guard<std::mutex> lock(mutex_);
  minFrameDuration_ = duration;
}

void CaptureDevice::setActiveVideoMaxFrameDuration(MediaTime duration) {
  std::lock_guard<std::mutex> lock(mutex_);
  maxFrameDuration_ = duration;
}

double CaptureDevice::frameInterval() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The minimum frame duration when it is a positive number, else 1/30 s; for example a minimum of
  // 1/15 s gives about 0.067.
  return minFrameDuration_.isNumeric() && minFrameDuration_.seconds() > 0 ? minFrameDuration_.seconds() : 1.0 / 30;
}

void CaptureDevice::requireLock(const char* message) const {
  // Every caller holds mutex_ when calling this, so locked_ is read under the lock.
  VX_ASSERT(locked_, message);
}

bool CaptureDevice::isFocusPointOfInterestSupported() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return focusSupport_.focusPointOfInterest;
}

Point CaptureDevice::focusPointOfInterest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return focusPoint_;
}

void CaptureDevice::setFocusPointOfInterest(Point point) {
  std::lock_guard<std::mutex> lock(mutex_);
  requireLock("CaptureDevice::setFocusPointOfInterest: device not locked for configuration");
  VX_ASSERT(focusSupport_.focusPointOfInterest, "CaptureDevice::setFocusPointOfInterest: not supported");
  focusPoint_ = point;
}

bool CaptureDevice::isFocusModeSupported(CaptureFocusMode mode) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto& modes = focusSupport_.focusModes;
  return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

CaptureFocusMode CaptureDevice::focusMode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return focusMode_;
}

void CaptureDevice::setFocusMode(CaptureFocusMode mode) {
  // The support check runs before mutex_ is taken because isFocusModeSupported takes the same
  // non-recursive mutex itself.
  VX_ASSERT(isFocusModeSupported(mode), "CaptureDevice::setFocusMode: mode not supported");
  bool scans = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requireLock("CaptureDevice::setFocusMode: device not locked for configuration");
    // Auto-focus scans once each time it is asked for; continuous
    // auto-focus scans when it is switched on.
    scans = mode == CaptureFocusMode::AutoFocus ||
            (mode == CaptureFocusMode::ContinuousAutoFocus && focusMode_ != mode);
    focusMode_ = mode;
  }
  // The scan is posted after the lock is released, through a weak reference: a device gone by
  // then, or one not owned by a shared_ptr, gets no scan.
  if (scans) {
    std::weak_ptr<CaptureDevice> self = weak_from_this();
    RunLoop::main().post([self] {
      if (auto device = self.lock()) device->beginFocusScan();
    });
  }
}

bool CaptureDevice::isExposurePointOfInterestSupported() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return focusSupport_.exposurePointOfInterest;
}

Point CaptureDevice::exposurePointOfInterest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return exposurePoint_;
}

void CaptureDevice::setExposurePointOfInterest(Point point) {
  std::lock_guard<std::mutex> lock(mutex_);
  requireLock("CaptureDevice::setExposurePointOfInterest: device not locked for configuration");
  VX_ASSERT(focusSupport_.exposurePointOfInterest, "CaptureDevice::setExposurePointOfInterest: not supported");
  exposurePoint_ = point;
}

bool CaptureDevice::isExposureModeSupported(CaptureExposureMode mode) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto& modes = focusSupport_.exposureModes;
  return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

CaptureExposureMode CaptureDevice::exposureMode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return exposureMode_;
}

void CaptureDevice::setExposureMode(CaptureExposureMode mode) {
  // Checked before locking, for the same reason as in setFocusMode.
  VX_ASSERT(isExposureModeSupported(mode), "CaptureDevice::setExposureMode: mode not supported");
  std::lock_guard<std::mutex> lock(mutex_);
  requireLock("CaptureDevice::setExposureMode: device not locked for configuration");
  exposureMode_ = mode;
}

bool CaptureDevice::isAdjustingFocus() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return adjustingFocus_;
}

void CaptureDevice::setFocusSupport(CaptureFocusSupport support) {
  std::lock_guard<std::mutex> lock(mutex_);
  focusSupport_ = std::move(support);
  // New support resets both points to the centre and picks both modes; it does not need the
  // configuration lock.
  focusPoint_ = exposurePoint_ = {0.5, 0.5};
  // The first supported of continuous, auto, locked.
  auto pick = [](const auto& modes, auto continuous, auto automatic, auto locked) {
    for (auto mode : {continuous, automatic})
      if (std::find(modes.begin(), modes.end(), mode) != modes.end()) return mode;
    return locked;
  };
  focusMode_ = pick(focusSupport_.focusModes, CaptureFocusMode::ContinuousAutoFocus, CaptureFocusMode::AutoFocus,
                    CaptureFocusMode::Locked);
  exposureMode_ = pick(focusSupport_.exposureModes, CaptureExposureMode::ContinuousAutoExposure,
                       CaptureExposureMode::AutoExpose, CaptureExposureMode::Locked);
}

void CaptureDevice::setFocusSettleTime(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Negative settle times are clamped to zero.
  focusSettleTime_ = std::max(0.0, seconds);
}

NotificationCenter::Token CaptureDevice::addObserver(const std::string& key, KeyValueHandler handler) {
  // Each notification's "new" entry is passed to the handler, an empty Value when it has none.
  return observers_.addObserver(key, nullptr, [handler = std::move(handler)](const Notification& n) {
    auto it = n.userInfo.find("new");
    handler(n.name, it != n.userInfo.end() ? it->second : Value());
  });
}

void CaptureDevice::removeObserver(NotificationCenter::Token token) { observers_.removeObserver(token); }

void CaptureDevice::beginFocusScan() {
  uint64_t scan;
  double settle;
  bool started;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Every scan gets a new number, and only the settle call carrying the latest number clears the
    // adjusting state. For example, with a 0.5 s settle time, scans at 0 and 0.3 s settle at 0.5 s
    // (stale, ignored) and at 0.8 s.
    scan = ++focusScan_;
    settle = focusSettleTime_;
    started = !adjustingFocus_;
    adjustingFocus_ = true;
  }
  // Observers hear true only on the change from not adjusting, not on each rescan, and outside the
  // mutex.
  if (started) reportAdjustingFocus(true);
  RunLoop::main().performAfter<CaptureDevice>(settle, weak_from_this(),
                                              [scan](CaptureDevice& device) { device.settleFocusScan(scan); });
}

void CaptureDevice::settleFocusScan(uint64_t scan) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A stale scan, or one already settled, reports nothing.
    if (scan != focusScan_ || !adjustingFocus_) return;
    adjustingFocus_ = false;
  }
  reportAdjustingFocus(false);
}

void CaptureDevice::reportAdjustingFocus(bool adjusting) {
  observers_.post(kCaptureDeviceAdjustingFocusKey, this, {{"new", Value(adjusting)}});
}

CaptureFlashMode CaptureDevice::flashMode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return flashMode_;
}

void CaptureDevice::setFlashMode(CaptureFlashMode mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  VX_ASSERT(locked_, "CaptureDevice::setFlashMode: configuration lock not held");
  // A device without flash silently keeps its mode and logs nothing; each accepted change is
  // logged by the mode's position in the names: off, on, auto.
  if (!hasFlash_.load()) return;
  flashMode_ = mode;
  static const char* const kNames[] = {"flash off", "flash on", "flash auto"};
  lampLog_.push_back(kNames[static_cast<int>(mode)]);
}

CaptureTorchMode CaptureDevice::torchMode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return torchMode_;
}

void CaptureDevice::setTorchMode(CaptureTorchMode mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  VX_ASSERT(locked_, "CaptureDevice::setTorchMode: configuration lock not held");
  // Same pattern as setFlashMode, with the torch names.
  if (!hasTorch_.load()) return;
  torchMode_ = mode;
  static const char* const kNames[] = {"torch off", "torch on", "torch auto"};
  lampLog_.push_back(kNames[static_cast<int>(mode)]);
}

std::vector<std::string> CaptureDevice::lampLog() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lampLog_;
}

CaptureAuthorizationStatus CaptureDevice::authorizationStatusForMediaType(MediaType type) {
  {
    std::lock_guard<std::mutex> lock(gDevicesMutex);
    // Any type other than Video uses the audio override.
    const auto& set = type == MediaType::Video ? gVideoStatus : gAudioStatus;
    if (set) return *set;
  }
  return CaptureAuthorizationStatus::Authorized;
}

void CaptureDevice::setAuthorizationStatus(MediaType type, CaptureAuthorizationStatus status) {
  std::lock_guard<std::mutex> lock(gDevicesMutex);
  (type == MediaType::Video ? gVideoStatus : gAudioStatus) = status;
}

}  // namespace plat
