#pragma once
// A capture session: one camera input (and optionally a microphone), video
// data and still outputs, and a preset that sets the frame size. While
// running it produces frames from the camera's source at the camera's frame
// rate on its own capture thread and hands them to the video outputs'
// delegates, with the microphone's sound to the audio outputs' delegates.
// Tests switch automatic delivery off and pump one frame at a time.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/CaptureDeviceInput.h"
#include "platform/media/CaptureOutput.h"

namespace plat {

// Posted (object: the session) on the thread that started it, once running.
inline constexpr const char* kCaptureSessionDidStartRunningNotification = "AVCaptureSessionDidStartRunningNotification";

// The rate of the microphone's sound.
inline constexpr int kMicrophoneSampleRate = 44100;

inline constexpr const char* kCaptureSessionPresetPhoto = "Photo";
inline constexpr const char* kCaptureSessionPresetHigh = "High";
inline constexpr const char* kCaptureSessionPresetMedium = "Medium";
inline constexpr const char* kCaptureSessionPresetLow = "Low";
inline constexpr const char* kCaptureSessionPreset640x480 = "640x480";
inline constexpr const char* kCaptureSessionPreset1280x720 = "1280x720";
inline constexpr const char* kCaptureSessionPreset1920x1080 = "1920x1080";

class CaptureSession {
 public:
  CaptureSession();
  ~CaptureSession();
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  bool canSetSessionPreset(const std::string& preset) const;
  std::string sessionPreset() const;
  void setSessionPreset(const std::string& preset);

  void beginConfiguration();
  void commitConfiguration();
  bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
  void addInput(const std::shared_ptr<CaptureDeviceInput>& input);
  void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);
  std::vector<std::shared_ptr<CaptureDeviceInput>> inputs() const;
  bool canAddOutput(const std::shared_ptr<CaptureOutput>& output) const;
  void addOutput(const std::shared_ptr<CaptureOutput>& output);
  void removeOutput(const std::shared_ptr<CaptureOutput>& output);
  std::vector<std::shared_ptr<CaptureOutput>> outputs() const;

  void startRunning();
  void stopRunning();
  bool isRunning() const { return running_.load(); }

  // Automatic delivery is on by default.
  void setDeliversFramesAutomatically(bool automatic);
  // Makes one frame and hands it to every video output's delegate, returning
  // when they have all returned. False when not running or no camera.
  bool pumpFrame();

  // Frame size of the live video under the current preset.
  void videoSize(int* width, int* height) const;
  // Size of still pictures under the current preset.
  void stillSize(int* width, int* height) const;
  // The camera of the session's video input, if any.
  std::shared_ptr<CaptureDevice> videoDevice() const;

 private:
  bool deliverFrame(bool wait);
  void deliverSound(int64_t number, bool wait);
  void captureLoop();

  mutable std::mutex mutex_;
  std::string preset_ = kCaptureSessionPresetHigh;
  std::vector<std::shared_ptr<CaptureDeviceInput>> inputs_;
  std::vector<std::shared_ptr<CaptureOutput>> outputs_;
  int configurationDepth_ = 0;
  std::atomic<bool> running_{false};
  bool automatic_ = true;
  int64_t frameNumber_ = 0;
  std::thread captureThread_;
  std::condition_variable stop_;
};

}  // namespace plat
