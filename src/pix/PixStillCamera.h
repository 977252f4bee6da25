#pragma once
// The video camera with a still-image output on the same session. A photo is
// taken at the still resolution and pushed through the same chain as the
// live frames; the caller then reads the result from a filter of the chain.
// While a photo is in flight the frame semaphore is held, so no live frame
// enters the chain and the photo itself can never be dropped or replaced.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "pix/PixVideoCamera.h"
#include "platform/core/Error.h"
#include "platform/media/CaptureStillImageOutput.h"

namespace pix {

class PixImage;

inline constexpr const char* kAVFoundationErrorDomain = "AVFoundationErrorDomain";
inline constexpr long kPixErrorMaximumStillImageCaptureRequestsExceeded = -11830;
inline constexpr const char* kPixStillCameraErrorDomain = "PixStillCameraErrorDomain";
enum PixStillCameraError : long { PixStillCameraErrorPhotoDropped = 1, PixStillCameraErrorPhotoTooLarge = 2 };

class PixStillCamera : public PixVideoCamera {
 public:
  using GPUHandler = std::function<void(const std::optional<plat::Error>& error)>;
  using ImageHandler = std::function<void(const std::shared_ptr<PixImage>& image, const std::optional<plat::Error>& error)>;
  using DataHandler = std::function<void(const std::string& data, const std::optional<plat::Error>& error)>;

  static std::shared_ptr<PixStillCamera> create(
      const std::string& sessionPreset = plat::kCaptureSessionPresetPhoto,
      plat::CaptureDevicePosition position = plat::CaptureDevicePosition::Back);

  void removeInputsAndOutputs() override;

  void capturePhotoAsSampleBuffer(const std::function<void(const std::shared_ptr<plat::SampleBuffer>&)>& handler);
  // The handlers run on a platform queue; live frames resume just before.
  void capturePhotoAsImageProcessedUpToFilter(const std::shared_ptr<PixOutput>& filter, ImageHandler handler);
  void capturePhotoAsJPEGProcessedUpToFilter(const std::shared_ptr<PixOutput>& filter, DataHandler handler);
  void capturePhotoAsPNGProcessedUpToFilter(const std::shared_ptr<PixOutput>& filter, DataHandler handler);
  // The common sequence: the handler runs once the photo has passed the chain,
  // with the frame semaphore still held (the caller gives it back).
  void capturePhotoProcessedUpToFilter(const std::shared_ptr<PixOutput>& filter, GPUHandler handler);

  // The photo's attachments, only while a capture handler runs.
  std::optional<plat::Dictionary> currentCaptureMetadata() const;
  float jpegCompressionQuality() const { return jpegCompressionQuality_.load(); }
  void setJpegCompressionQuality(float quality) { jpegCompressionQuality_.store(quality); }
  const std::shared_ptr<plat::CaptureStillImageOutput>& photoOutput() const { return photoOutput_; }

  // Redraws a BGRA picture at `width` x `height` into a new sample buffer
  // (1/30 s duration and presentation time).
  static std::shared_ptr<plat::SampleBuffer> downscalePixelBufferToSampleBuffer(const plat::PixelBuffer& source,
                                                                                int width, int height);

 private:
  PixStillCamera() = default;
  bool setUpStill();
  // Runs the photo through the chain on the context queue, keeping the frame
  // semaphore. False when it was not processed.
  bool processPhoto(const std::shared_ptr<plat::SampleBuffer>& sampleBuffer);

  std::shared_ptr<plat::CaptureStillImageOutput> photoOutput_;
  mutable std::mutex metadataMutex_;
  std::optional<plat::Dictionary> currentCaptureMetadata_;
  uint64_t captureMetadataSerial_ = 0;  // which capture set the metadata last
  std::atomic<float> jpegCompressionQuality_{0.8f};
};

}  // namespace pix
