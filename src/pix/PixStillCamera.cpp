/*
 * Adds a still-image output to the video camera's session and runs each photo through the same
 * filter chain as the live frames. A capture first takes the frame semaphore, then captures
 * asynchronously. Photos beyond the texture limit are downscaled, and the photo is processed
 * synchronously on the context queue. The photo's attachments are published as metadata while the
 * handler runs. The image, JPEG and PNG variants stack handlers on the common capture. They read
 * the chosen filter's output before the semaphore is given back.
 */
#include "pix/PixStillCamera.h"

#include "pix/PixContext.h"
#include "pix/PixImage.h"
#include "pix/PixImageConversion.h"
#include "pix/PixResample.h"
#include "platform/core/Log.h"
#include "platform/gfx/Image.h"

namespace pix {

std::shared_ptr<PixStillCamera> PixStillCamera::create(const std::string& sessionPreset,
                                                       plat::CaptureDevicePosition position) {
  // The constructor is private, so the object is built with new rather than make_shared.
  std::shared_ptr<PixStillCamera> camera(new PixStillCamera());
  // The base session setup must succeed before the still output is added. A false result from
  // either step returns null.
  if (!camera->setUp(sessionPreset, position) || !camera->setUpStill()) return nullptr;
  return camera;
}

bool PixStillCamera::setUpStill() {
  captureSession_->beginConfiguration();
  photoOutput_ = std::make_shared<plat::CaptureStillImageOutput>();
  // YUV stills need red-texture support as well as the YUV request. Full range is used when the
  // output lists it, and video range otherwise.
  if (captureAsYUV_ && PixContext::deviceSupportsRedTextures()) {
    auto formats = photoOutput_->availableImageDataPixelFormatTypes();
    bool full = std::find(formats.begin(), formats.end(), plat::kPixelFormat420YpCbCr8BiPlanarFullRange) != formats.end();
    photoOutput_->setOutputPixelFormat(full ? plat::kPixelFormat420YpCbCr8BiPlanarFullRange
                                            : plat::kPixelFormat420YpCbCr8BiPlanarVideoRange);
  } else {
    // Falls back to BGRA for both the still and the video output. The flag is cleared so that it
    // matches the format actually set.
    captureAsYUV_ = false;
    photoOutput_->setOutputPixelFormat(plat::kPixelFormat32BGRA);
    setVideoPixelFormat(plat::kPixelFormat32BGRA);
  }
  captureSession_->addOutput(photoOutput_);
  captureSession_->commitConfiguration();
  jpegCompressionQuality_ = 0.8f;
  return true;
}

void PixStillCamera::removeInputsAndOutputs() {
  // The still output is removed only if one was made, and is removed before the base class tears
  // down its own inputs and outputs.
  if (photoOutput_) captureSession_->removeOutput(photoOutput_);
  PixVideoCamera::removeInputsAndOutputs();
}

void PixStillCamera::capturePhotoAsSampleBuffer(const std::function<void(const std::shared_ptr<plat::SampleBuffer>&)>&) {
  plat::logf(
      "If you want to use the method capturePhotoAsSampleBufferWithCompletionHandler:, you must comment out the line "
      "that sets the still output's pixel format, so that the photo is delivered as JPEG data.");
}

std::optional<plat::Dictionary> PixStillCamera::currentCaptureMetadata() const {
  // Returns a copy taken under the lock, because capture completions write this value from a
  // platform queue.
  std::lock_guard<std::mutex> lock(metadataMutex_);
  return currentCaptureMetadata_;
}

bool PixStillCamera::processPhoto(const std::shared_ptr<plat::SampleBuffer>& sampleBuffer) {
  bool processed = false;
  // Runs synchronously, so the by-reference capture of `processed` is still valid when the lambda
  // runs.
  dispatchSyncOnContextQueue([&] { processed = processVideoSampleBuffer(sampleBuffer); });
  return processed;
}

void PixStillCamera::capturePhotoProcessedUpToFilter(const std::shared_ptr<PixOutput>&, GPUHandler handler) {
  // The semaphore is taken here and never given back in this method, on any path, errors included.
  // Whoever handles the result must signal it.
  frameRenderingSemaphore_.wait();
  // Only one still capture may run at a time. The rejection reaches the handler with the semaphore
  // still held.
  if (photoOutput_->isCapturingStillImage()) {
    handler(plat::Error(kAVFoundationErrorDomain, kPixErrorMaximumStillImageCaptureRequestsExceeded));
    return;
  }
  // The completion holds a strong reference, so the camera outlives any capture in flight.
  auto self = std::static_pointer_cast<PixStillCamera>(shared_from_this());
  auto connection = photoOutput_->connections().empty() ? nullptr : photoOutput_->connections().front().get();
  photoOutput_->captureStillImageAsynchronously(
      connection, [self, handler](const std::shared_ptr<plat::SampleBuffer>& sample,
                                  const std::optional<plat::Error>& error) {
        // A missing sample reports the platform's error, or a fixed fallback code if no error was
        // given.
        if (!sample) {
          handler(error ? *error : plat::Error(kAVFoundationErrorDomain, -11800));
          return;
        }
        self->conserveMemoryForNextFrame();
        const plat::PixelBuffer& photo = *sample->imageBuffer;
        const PixSize size{static_cast<float>(photo.width()), static_cast<float>(photo.height())};
        // `fitted` differs from `size` only when the photo exceeds what one texture can hold. In
        // that case the BGRA photo is resampled to `fitted`.
        const PixSize fitted = PixContext::sizeThatFitsWithinATextureForSize(size);
        std::shared_ptr<plat::SampleBuffer> toProcess = sample;
        if (!(fitted == size)) {
          // resamplePixels assumes 4-byte interleaved pixels, so a planar YUV photo cannot go
          // through it.
          if (photo.isPlanar()) {
            handler(plat::Error::withDescription(kPixStillCameraErrorDomain, PixStillCameraErrorPhotoTooLarge,
                                                 "Error: no downsampling for YUV input in the framework yet"));
            return;
          }
          toProcess = downscalePixelBufferToSampleBuffer(photo, static_cast<int>(fitted.width),
                                                         static_cast<int>(fitted.height));
        }
        // The semaphore stays taken from the start of the capture: the photo
        // is processed directly, so no live frame can slip in and take its place.
        if (!self->processPhoto(toProcess)) {
          handler(plat::Error::withDescription(kPixStillCameraErrorDomain, PixStillCameraErrorPhotoDropped,
                                               "The photo was not processed"));
          return;
        }
        // Each capture gets a new serial when it stores its metadata, so its clean-up can tell
        // whether a later capture has replaced the metadata.
        uint64_t serial;
        {
          std::lock_guard<std::mutex> lock(self->metadataMutex_);
          self->currentCaptureMetadata_ = sample->imageBuffer->attachments();
          serial = ++self->captureMetadataSerial_;
        }
        handler(std::nullopt);
        // Completion handlers run on a concurrent queue: a capture started from
        // inside this handler may already have set its own metadata.
        std::lock_guard<std::mutex> lock(self->metadataMutex_);
        // Example: this capture stored serial 3, and a capture started inside the handler stored
        // serial 4. The check 4 != 3 leaves the newer metadata in place.
        if (self->captureMetadataSerial_ == serial) self->currentCaptureMetadata_.reset();
      });
}

void PixStillCamera::capturePhotoAsImageProcessedUpToFilter(const std::shared_ptr<PixOutput>& filter,
                                                            ImageHandler handler) {
  auto self = std::static_pointer_cast<PixStillCamera>(shared_from_this());
  capturePhotoProcessedUpToFilter(filter, [self, filter, handler](const std::optional<plat::Error>& error) {
    if (error) {
      // On error, nothing is read from the filter, so the semaphore is given back at once.
      self->frameRenderingSemaphore_.signal();
      handler(nullptr, error);
      return;
    }
    // The output is read while the semaphore is still held, so a live frame cannot overwrite it
    // first.
    auto image = filter->imageFromCurrentlyProcessedOutput();
    self->frameRenderingSemaphore_.signal();
    handler(image, std::nullopt);
  });
}

namespace {
template <typename Encode>
PixStillCamera::ImageHandler encodingHandler(PixStillCamera::DataHandler handler, Encode encode) {
  return [handler, encode](const std::shared_ptr<PixImage>& image, const std::optional<plat::Error>& error) {
    // An error or a null image gives an empty string as the data.
    if (error || !image) {
      handler(std::string(), error);
      return;
    }
    // The filter's image is converted to a platform image and then encoded by the given function.
    handler(encode(*imageFromPixImage(*image)), std::nullopt);
  };
}
}  // namespace

void PixStillCamera::capturePhotoAsJPEGProcessedUpToFilter(const std::shared_ptr<PixOutput>& filter,
                                                           DataHandler handler) {
  // The quality is read once, when the call is made. A later setJpegCompressionQuality does not
  // change a capture already in flight.
  const double quality = jpegCompressionQuality();
  capturePhotoAsImageProcessedUpToFilter(
      filter, encodingHandler(std::move(handler), [quality](const plat::Image& i) { return i.encodeJPEG(quality); }));
}

void PixStillCamera::capturePhotoAsPNGProcessedUpToFilter(const std::shared_ptr<PixOutput>& filter,
                                                          DataHandler handler) {
  capturePhotoAsImageProcessedUpToFilter(
      filter, encodingHandler(std::move(handler), [](const plat::Image& i) { return i.encodePNG(); }));
}

std::shared_ptr<plat::SampleBuffer> PixStillCamera::downscalePixelBufferToSampleBuffer(const plat::PixelBuffer& source,
                                                                                       int width, int height) {
  // A fresh BGRA buffer is made at the target size, and the source is bilinearly resampled into it
  // using each buffer's own row stride.
  auto pixels = plat::PixelBuffer::createBGRA(width, height);
  resamplePixels(source.baseAddress(), source.width(), source.height(), source.bytesPerRow(), pixels->baseAddress(),
                 width, height, pixels->bytesPerRow());
  // The attachments are copied so that the metadata published for the photo still describes it
  // after downscaling.
  pixels->setAttachments(source.attachments());
  auto sample = std::make_shared<plat::SampleBuffer>();
  sample->imageBuffer = pixels;
  sample->duration = plat::MediaTime::make(1, 30);
  sample->presentationTime = plat::MediaTime::make(1, 30);
  sample->decodeTime = plat::MediaTime::invalid();
  return sample;
}

}  // namespace pix
