/*
 * Runs a capture session: inputs, outputs, preset and frame counter share one mutex, and running
 * either starts a capture thread that calls deliverFrame once per camera frame interval or leaves
 * delivery to pumpFrame, one frame at a time. Each frame gets the next number, is made from the
 * camera's FrameSource at the preset size for each video output whose delegate wants it, and is
 * followed by a matching stretch of silence to audio outputs when a microphone input is present.
 * Outputs point back to the session through session_, which addOutput sets and removeOutput and
 * the destructor clear.
 */
#include "platform/media/CaptureSession.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadStartHooks.h"
#include "platform/media/CaptureAudioDataOutput.h"
#include "platform/media/CaptureStillImageOutput.h"
#include "platform/media/CaptureVideoDataOutput.h"

namespace plat {

namespace {
struct PresetSize {
  int width, height;
};
// Never destroyed: a session still running while the process exits keeps
// reading it from its capture thread.
const std::map<std::string, PresetSize>& presetSizes() {
  static const auto* sizes = new std::map<std::string, PresetSize>{
      {kCaptureSessionPresetPhoto, {640, 480}},     {kCaptureSessionPresetHigh, {1280, 720}},
      {kCaptureSessionPresetMedium, {480, 360}},    {kCaptureSessionPresetLow, {192, 144}},
      {kCaptureSessionPreset640x480, {640, 480}},   {kCaptureSessionPreset1280x720, {1280, 720}},
      {kCaptureSessionPreset1920x1080, {1920, 1080}}};
  return *sizes;
}
}  // namespace

CaptureSession::CaptureSession() = default;

// Stopping first joins the capture thread before the outputs are detached; clearing session_ lets
// each output pass canAddOutput for another session.
CaptureSession::~CaptureSession() {
  stopRunning();
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& output : outputs_) output->session_ = nullptr;
}

// Only names in the preset table count, so an unknown name such as "320x240" is refused.
bool CaptureSession::canSetSessionPreset(const std::string& preset) const { return presetSizes().count(preset) > 0; }

std::string CaptureSession::sessionPreset() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return preset_;
}

// Unknown presets are ignored, so preset_ stays a key of the table, which videoSize's at() relies
// on.
void CaptureSession::setSessionPreset(const std::string& preset) {
  if (!canSetSessionPreset(preset)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  preset_ = preset;
}

void CaptureSession::beginConfiguration() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++configurationDepth_;
}

// An unmatched commit leaves the depth at zero rather than going negative.
void CaptureSession::commitConfiguration() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (configurationDepth_ > 0) --configurationDepth_;
}

// Refuses the same input twice and any second input of a media type already present, so a session
// holds at most one camera and one microphone.
bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
  if (!input) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& existing : inputs_)
    if (existing == input || existing->device()->mediaType() == input->device()->mediaType()) return false;
  return true;
}

void CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput>& input) {
  if (!canAddInput(input)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  inputs_.push_back(input);
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
  std::lock_guard<std::mutex> lock(mutex_);
  inputs_.erase(std::remove(inputs_.begin(), inputs_.end(), input), inputs_.end());
}

std::vector<std::shared_ptr<CaptureDeviceInput>> CaptureSession::inputs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inputs_;
}

// An output already in a session, this one included, is refused.
bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureOutput>& output) const {
  return output && output->session_ == nullptr;
}

void CaptureSession::addOutput(const std::shared_ptr<CaptureOutput>& output) {
  if (!canAddOutput(output)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  output->session_ = this;
  // Each add replaces the connections with one fresh connection carrying the output's media type.
  output->connections_ = {std::make_shared<CaptureConnection>(output.get(), output->mediaType())};
  outputs_.push_back(output);
}

void CaptureSession::removeOutput(const std::shared_ptr<CaptureOutput>& output) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find(outputs_.begin(), outputs_.end(), output);
  if (it == outputs_.end()) return;
  // Only the back pointer is cleared; the output keeps its connections until it is added again.
  output->session_ = nullptr;
  outputs_.erase(it);
}

std::vector<std::shared_ptr<CaptureOutput>> CaptureSession::outputs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return outputs_;
}

std::shared_ptr<CaptureDevice> CaptureSession::videoDevice() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The first video input is the only one, since canAddInput refuses a second.
  for (auto& input : inputs_)
    if (input->device()->mediaType() == MediaType::Video) return input->device();
  return nullptr;
}

void CaptureSession::videoSize(int* width, int* height) const {
  std::lock_guard<std::mutex> lock(mutex_);
  PresetSize size = presetSizes().at(preset_);
  *width = size.width;
  *height = size.height;
}

void CaptureSession::stillSize(int* width, int* height) const {
  auto device = videoDevice();
  // Under the Photo preset with a camera, stills take the largest format, e.g. 2592x1944 for
  // makeCamera's formats; without a camera Photo gives its preset size, 640x480.
  if (sessionPreset() == kCaptureSessionPresetPhoto && device) {
    *width = device->largestFormat().width;
    *height = device->largestFormat().height;
    return;
  }
  videoSize(width, height);
}

void CaptureSession::startRunning() {
  // exchange makes a repeated start a no-op; the notification is posted on the calling thread
  // after the mutex is released.
  if (running_.exchange(true)) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (automatic_) captureThread_ = ThreadStartHooks::start([this] { captureLoop(); });
  }
  NotificationCenter::defaultCenter().post(kCaptureSessionDidStartRunningNotification, this);
}

void CaptureSession::stopRunning() {
  if (!running_.exchange(false)) return;
  // Wakes the capture loop's wait so it sees running_ false; the join then waits for any delivery
  // in progress to finish.
  stop_.notify_all();
  if (captureThread_.joinable()) captureThread_.join();
}

void CaptureSession::setDeliversFramesAutomatically(bool automatic) {
  std::lock_guard<std::mutex> lock(mutex_);
  automatic_ = automatic;
}

// wait is true here, so this returns only after the delegates have taken the frame.
bool CaptureSession::pumpFrame() { return running_.load() && deliverFrame(true); }

bool CaptureSession::deliverFrame(bool wait) {
  auto device = videoDevice();
  // Without a camera or source no frame number is used, so numbering stays continuous.
  if (!device || !device->frameSource()) return false;
  int width = 0, height = 0;
  videoSize(&width, &height);
  int64_t number;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Numbers are stamped in thirtieths of a second: frame 45 is presented at 1.5 s.
    number = frameNumber_++;
  }
  bool delivered = false;
  for (auto& output : outputs()) {
    auto video = std::dynamic_pointer_cast<CaptureVideoDataOutput>(output);
    if (!video || !video->hasDelegate()) continue;
    // A frame the delegate would drop on arrival is not made at all.
    if (!video->delegateWantsFrame()) {
      // Skipping keeps the source in step as if the frame had been made, and the frame still
      // counts as delivered.
      device->frameSource()->skipFrame();
      delivered = true;
      continue;
    }
    auto sample = std::make_shared<SampleBuffer>();
    sample->imageBuffer = device->frameSource()->nextFrame(video->videoPixelFormat(), width, height);
    sample->presentationTime = MediaTime::make(number, 30);
    sample->duration = MediaTime::make(1, 30);
    video->deliver(sample, wait);
    delivered = true;
  }
  // Sound follows even when no video output took the frame; the result reports only video
  // delivery.
  deliverSound(number, wait);
  return delivered;
}

// The simulated microphone hears silence: one frame interval of it per video
// frame, stamped like the frame.
void CaptureSession::deliverSound(int64_t number, bool wait) {
  bool hasMicrophone = false;
  for (auto& input : inputs())
    if (input->device()->mediaType() == MediaType::Audio) hasMicrophone = true;
  if (!hasMicrophone) return;
  for (auto& output : outputs()) {
    auto audio = std::dynamic_pointer_cast<CaptureAudioDataOutput>(output);
    if (!audio || !audio->hasDelegate()) continue;
    auto sample = std::make_shared<SampleBuffer>();
    sample->audioBuffer = std::make_shared<AudioBuffer>();
    sample->audioBuffer->sampleRate = kMicrophoneSampleRate;
    sample->audioBuffer->channels = 1;
    // 44100 / 30 gives 1470 silent mono samples, one thirtieth of a second.
    sample->audioBuffer->samples.assign(kMicrophoneSampleRate / 30, 0.0f);
    sample->presentationTime = MediaTime::make(number, 30);
    sample->duration = MediaTime::make(1, 30);
    audio->deliver(sample, wait);
  }
}

void CaptureSession::captureLoop() {
  auto next = std::chrono::steady_clock::now();
  while (running_.load()) {
    auto device = videoDevice();
    double interval = device ? device->frameInterval() : 1.0 / 30;
    // The deadline advances from the previous one rather than from now, so delivery time does not
    // make the rate drift; the interval is reread each pass, so a new frame duration applies from
    // the next frame.
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(interval));
    deliverFrame(false);
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate catches a stop signalled before the wait begins; if delivery overran the
    // deadline the wait returns at once.
    stop_.wait_until(lock, next, [&] { return !running_.load(); });
  }
}

}  // namespace plat
