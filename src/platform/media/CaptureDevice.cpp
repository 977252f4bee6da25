#include "platform/media/CaptureDevice.h"

#include <unistd.h>

#include <algorithm>
#include <optional>

#include "platform/core/Assert.h"

#include "platform/media/TestPatternFrameSource.h"
#include "platform/media/V4L2FrameSource.h"

namespace plat {

namespace {
std::mutex gDevicesMutex;
std::optional<CaptureAuthorizationStatus> gVideoStatus, gAudioStatus;
std::vector<std::shared_ptr<CaptureDevice>>* gDevices = nullptr;

// The back camera is the first webcam when one can capture, else the test
// pattern; the front camera always shows the pattern.
std::vector<std::shared_ptr<CaptureDevice>> defaultDevices() {
  std::shared_ptr<FrameSource> back = std::make_shared<TestPatternFrameSource>();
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
  if (formats_.empty()) formats_.push_back({640, 480, {{1, 30}}});
}

std::shared_ptr<CaptureDevice> CaptureDevice::makeCamera(std::string uniqueID, CaptureDevicePosition position,
                                                         std::shared_ptr<FrameSource> source) {
  std::vector<CaptureDeviceFormat> formats = {
      {640, 480, {{1, 30}}}, {1280, 720, {{1, 30}}}, {1920, 1080, {{1, 30}}}, {2592, 1944, {{1, 15}}}};
  auto camera = std::make_shared<CaptureDevice>(std::move(uniqueID), MediaType::Video, position, std::move(formats),
                                                std::move(source));
  camera->setHasFlash(position == CaptureDevicePosition::Back);
  camera->setHasTorch(position == CaptureDevicePosition::Back);
  return camera;
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::devices() {
  std::lock_guard<std::mutex> lock(gDevicesMutex);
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
  if (!gDevices) gDevices = new std::vector<std::shared_ptr<CaptureDevice>>();
  *gDevices = std::move(devices);
}

const CaptureDeviceFormat& CaptureDevice::largestFormat() const {
  return *std::max_element(formats_.begin(), formats_.end(), [](const auto& a, const auto& b) {
    return static_cast<long>(a.width) * a.height < static_cast<long>(b.width) * b.height;
  });
}

bool CaptureDevice::lockForConfiguration(Error* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (locked_ || !lockAvailable_) {
    if (error) *error = Error::withDescription("AVFoundationErrorDomain", -11852, "Cannot lock the device");
    return false;
  }
  locked_ = true;
  return true;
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
  return minFrameDuration_.isNumeric() && minFrameDuration_.seconds() > 0 ? minFrameDuration_.seconds() : 1.0 / 30;
}

CaptureFlashMode CaptureDevice::flashMode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return flashMode_;
}

void CaptureDevice::setFlashMode(CaptureFlashMode mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  VX_ASSERT(locked_, "CaptureDevice::setFlashMode: configuration lock not held");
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
