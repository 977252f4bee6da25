#pragma once
// Base of every frame source (camera, picture, filters, groups). Keeps the
// ordered list of targets with their texture indices, hands each target the
// output texture and runs the per-frame texture-release handshake. Target
// changes may be made from any thread; the list and every message to a target
// change on the context queue. Targets are owned by the list.
#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pix/PixInput.h"
#include "pix/PixTextureDelegate.h"
#include "pix/PixTypes.h"
#include "platform/gl/GlObject.h"
#include "platform/media/MediaTime.h"

namespace pix {

class PixImage;
class PixMovieWriter;

class PixOutput : public PixTextureDelegate {
 public:
  using FrameProcessingCompletionBlock = std::function<void(PixOutput* output, const plat::MediaTime& time)>;

  PixOutput();
  ~PixOutput() override;
  PixOutput(const PixOutput&) = delete;
  PixOutput& operator=(const PixOutput&) = delete;

  virtual void setInputTextureForTarget(PixInput* target, int textureIndex);
  virtual GLuint textureForOutput();
  void notifyTargetsAboutNewOutputTexture();
  std::vector<std::shared_ptr<PixInput>> targets() const;
  void addTarget(const std::shared_ptr<PixInput>& target);
  virtual void addTarget(const std::shared_ptr<PixInput>& target, int textureLocation);
  virtual void removeTarget(const std::shared_ptr<PixInput>& target);
  virtual void removeAllTargets();
  void initializeOutputTextureIfNeeded();
  virtual void deleteOutputTexture();
  virtual void forceProcessingAtSize(PixSize) {}
  virtual void forceProcessingAtSizeRespectingAspectRatio(PixSize) {}
  virtual void cleanupOutputImage();
  virtual bool providesMonochromeOutput() { return false; }
  virtual void prepareForImageCapture() {}
  virtual void conserveMemoryForNextFrame();

  // Read-back of the current output as an upright RGBA image; none here,
  // filters and groups provide it. The orientation travels with the image.
  virtual std::shared_ptr<PixImage> newCGImageFromCurrentlyProcessedOutputWithOrientation(
      PixImageOrientation orientation);
  std::shared_ptr<PixImage> newCGImageFromCurrentlyProcessedOutput();
  std::shared_ptr<PixImage> imageFromCurrentlyProcessedOutput();
  std::shared_ptr<PixImage> imageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation orientation);
  // Filters one image through this object (by way of a picture source).
  std::shared_ptr<PixImage> newCGImageByFilteringCGImage(const std::shared_ptr<PixImage>& image);
  std::shared_ptr<PixImage> newCGImageByFilteringCGImage(const std::shared_ptr<PixImage>& image,
                                                        PixImageOrientation orientation);
  std::shared_ptr<PixImage> imageByFilteringImage(const std::shared_ptr<PixImage>& image);

  void textureNoLongerNeededForTarget(PixInput* target) override;

  bool shouldSmoothlyScaleOutput() const { return shouldSmoothlyScaleOutput_; }
  void setShouldSmoothlyScaleOutput(bool value) { shouldSmoothlyScaleOutput_ = value; }
  virtual bool shouldIgnoreUpdatesToThisTarget() { return shouldIgnoreUpdatesToThisTarget_; }
  void setShouldIgnoreUpdatesToThisTarget(bool value) { shouldIgnoreUpdatesToThisTarget_ = value; }
  const PixInput* targetToIgnoreForUpdates() const { return targetToIgnoreForUpdates_; }
  virtual void setTargetToIgnoreForUpdates(const PixInput* target) { targetToIgnoreForUpdates_ = target; }
  virtual const FrameProcessingCompletionBlock& frameProcessingCompletionBlock() const {
    return frameProcessingCompletionBlock_;
  }
  virtual void setFrameProcessingCompletionBlock(FrameProcessingCompletionBlock block) {
    frameProcessingCompletionBlock_ = std::move(block);
  }
  virtual bool enabled() { return enabled_; }
  void setEnabled(bool value) { enabled_ = value; }
  const PixTextureOptions& outputTextureOptions() const { return outputTextureOptions_; }
  void setOutputTextureOptions(const PixTextureOptions& options) { outputTextureOptions_ = options; }

  // Where sources with sound send it.
  const std::shared_ptr<PixMovieWriter>& audioEncodingTarget() const { return audioEncodingTarget_; }
  // Stores the writer and gives it a sound track when it has none.
  virtual void setAudioEncodingTarget(std::shared_ptr<PixMovieWriter> target);

  // The output texture's name, read on the context queue (callable from any thread).
  GLuint outputTexture() const;
  uint32_t outputTextureRetainCount() const { return outputTextureRetainCount_; }
  bool allTargetsWantMonochromeData() const { return allTargetsWantMonochromeData_; }

 protected:
  int indexOfTarget(const PixInput* target) const;

  std::vector<std::shared_ptr<PixInput>> targets_;
  std::vector<int> targetTextureIndices_;
  plat::GlTexture outputTexture_;
  PixTextureOptions outputTextureOptions_;
  PixSize inputTextureSize_;
  PixSize forcedMaximumSize_;
  bool overrideInputSize_ = false;
  uint32_t outputTextureRetainCount_ = 0;
  PixTextureDelegate* firstTextureDelegate_ = nullptr;  // not owned
  bool shouldConserveMemoryForNextFrame_ = false;
  bool allTargetsWantMonochromeData_ = true;
  bool enabled_ = true;
  bool shouldSmoothlyScaleOutput_ = false;
  bool shouldIgnoreUpdatesToThisTarget_ = false;
  const PixInput* targetToIgnoreForUpdates_ = nullptr;  // compared by identity only
  FrameProcessingCompletionBlock frameProcessingCompletionBlock_;
  std::shared_ptr<PixMovieWriter> audioEncodingTarget_;
};

}  // namespace pix
