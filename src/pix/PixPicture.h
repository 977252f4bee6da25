#pragma once
// A still image as the pipeline's input: uploaded once as the output texture
// when made, then pushed through the targets on every processImage. Passes
// are throttled to one queued at a time; frames carry the indefinite time.
#include <functional>
#include <memory>
#include <string>

#include "pix/PixOutput.h"
#include "platform/core/Error.h"
#include "platform/core/Result.h"
#include "platform/core/Semaphore.h"

namespace pix {

inline constexpr const char* kPixPictureErrorDomain = "PixPictureErrorDomain";
enum PixPictureError : long { PixPictureErrorEmptyImage = 1, PixPictureErrorUndecodable = 2 };

class PixPicture : public PixOutput, public std::enable_shared_from_this<PixPicture> {
 public:
  // The picture, or why it cannot be made: the image is missing or empty,
  // or the data or file does not decode as PNG or JPEG.
  static plat::Result<std::shared_ptr<PixPicture>> make(const std::shared_ptr<PixImage>& image,
                                                         bool smoothlyScaleOutput = false);
  static plat::Result<std::shared_ptr<PixPicture>> makeWithData(const std::string& data,
                                                                 bool smoothlyScaleOutput = false);
  static plat::Result<std::shared_ptr<PixPicture>> makeWithContentsOfFile(const std::string& path,
                                                                           bool smoothlyScaleOutput = false);

  // The same, null with `error` (if given) set on failure.
  static std::shared_ptr<PixPicture> create(const std::shared_ptr<PixImage>& image, bool smoothlyScaleOutput = false,
                                            plat::Error* error = nullptr);
  static std::shared_ptr<PixPicture> createWithData(const std::string& data, bool smoothlyScaleOutput = false,
                                                    plat::Error* error = nullptr);
  static std::shared_ptr<PixPicture> createWithContentsOfFile(const std::string& path,
                                                              bool smoothlyScaleOutput = false,
                                                              plat::Error* error = nullptr);

  explicit PixPicture(bool smoothlyScaleOutput);
  ~PixPicture() override;

  void addTarget(const std::shared_ptr<PixInput>& target, int textureLocation) override;
  using PixOutput::addTarget;
  void removeAllTargets() override;
  void processImage();
  // False when a pass is already queued (the request is dropped). The
  // completion block runs on the context queue after every target was told.
  bool processImageWithCompletionHandler(std::function<void()> completion);
  PixSize outputImageSize() const { return pixelSizeOfImage_; }
  // The size of the uploaded texture (padded to powers of two when smoothing).
  PixSize textureSize() const { return textureSize_; }

 private:
  // What the error-pointer forms hand back: the picture, or null and the error.
  static std::shared_ptr<PixPicture> reported(plat::Result<std::shared_ptr<PixPicture>> picture, plat::Error* error);
  void upload(const PixImage& image);

  PixSize pixelSizeOfImage_;
  PixSize textureSize_;
  bool hasProcessedImage_ = false;
  plat::Semaphore imageUpdateSemaphore_{1};
};

}  // namespace pix
