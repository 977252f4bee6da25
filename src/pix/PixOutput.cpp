/*
 * Base of every image source: it keeps the targets that receive its output, the texture index each
 * uses, and one output texture shared with all of them. Targets are added and removed on the
 * context queue, where each is given or stripped of its texture, size, rotation and texture
 * delegate; targets_ and targetTextureIndices_ stay parallel, so entry i of one belongs to entry i
 * of the other. The output texture is created lazily on the context queue and deleted there. The
 * image helpers run a picture through this object, then read back the result, which this class
 * itself leaves empty.
 */
#include "pix/PixOutput.h"

#include <algorithm>

#include "pix/PixContext.h"
#include "pix/PixDeviceOrientation.h"
#include "pix/PixImage.h"
#include "pix/PixMovieWriter.h"
#include "pix/PixPicture.h"
#include "platform/core/Log.h"

namespace pix {

PixOutput::PixOutput() = default;

PixOutput::~PixOutput() {
  // Qualified calls run this class's own versions, as they would in any destructor.
  PixOutput::removeAllTargets();
  PixOutput::deleteOutputTexture();
}

int PixOutput::indexOfTarget(const PixInput* target) const {
  // Matches targets by pointer; -1 means absent.
  for (size_t i = 0; i < targets_.size(); ++i)
    if (targets_[i].get() == target) return static_cast<int>(i);
  return -1;
}

void PixOutput::setInputTextureForTarget(PixInput* target, int textureIndex) {
  target->setInputTexture(textureForOutput(), textureIndex);
}

// Reads the name directly, for callers already on the context queue; outputTexture() reads it from
// other threads.
GLuint PixOutput::textureForOutput() { return outputTexture_.get(); }

GLuint PixOutput::outputTexture() const {
  GLuint name = 0;
  dispatchSyncOnContextQueue([&] { name = outputTexture_.get(); });
  return name;
}

void PixOutput::notifyTargetsAboutNewOutputTexture() {
  for (size_t i = 0; i < targets_.size(); ++i) setInputTextureForTarget(targets_[i].get(), targetTextureIndices_[i]);
}

std::vector<std::shared_ptr<PixInput>> PixOutput::targets() const { return targets_; }

void PixOutput::addTarget(const std::shared_ptr<PixInput>& target) {
  int nextIndex = target->nextAvailableTextureIndex();
  addTarget(target, nextIndex);
  // Checked after adding, so the ignored target is skipped by conserveMemoryForNextFrame.
  if (target->shouldIgnoreUpdatesToThisTarget()) targetToIgnoreForUpdates_ = target.get();
}

void PixOutput::addTarget(const std::shared_ptr<PixInput>& target, int textureLocation) {
  // Adding a target twice does nothing; the first texture index stays.
  if (indexOfTarget(target.get()) >= 0) return;
  dispatchSyncOnContextQueue([&] {
    setInputTextureForTarget(target.get(), textureLocation);
    target->setTextureDelegate(this, textureLocation);
    targets_.push_back(target);
    targetTextureIndices_.push_back(textureLocation);
    // One target that does not want monochrome clears the flag, and only removeAllTargets sets it
    // back to true.
    allTargetsWantMonochromeData_ = allTargetsWantMonochromeData_ && target->wantsMonochromeInput();
  });
}

void PixOutput::removeTarget(const std::shared_ptr<PixInput>& target) {
  int position = indexOfTarget(target.get());
  if (position < 0) return;
  if (targetToIgnoreForUpdates_ == target.get()) targetToIgnoreForUpdates_ = nullptr;
  int textureIndex = targetTextureIndices_[static_cast<size_t>(position)];
  // The copy keeps the target alive until the block has finished with it.
  std::shared_ptr<PixInput> keep = target;
  dispatchSyncOnContextQueue([&] {
    keep->setInputTexture(0, textureIndex);
    keep->setInputSize(PixSize{}, textureIndex);
    keep->setTextureDelegate(nullptr, textureIndex);
    keep->setInputRotation(PixRotationNone, textureIndex);
    // Looked up again inside the block, because the lists may change between the first lookup and
    // the block running.
    int at = indexOfTarget(keep.get());
    targetTextureIndices_.erase(targetTextureIndices_.begin() + at);
    targets_.erase(targets_.begin() + at);
    // Only a single removal tells the target that processing has ended; removeAllTargets does not.
    keep->endProcessing();
  });
}

void PixOutput::removeAllTargets() {
  // With no targets, the flag is reset without a trip to the context queue.
  if (targets_.empty()) {
    allTargetsWantMonochromeData_ = true;
    return;
  }
  dispatchSyncOnContextQueue([&] {
    for (size_t i = 0; i < targets_.size(); ++i) {
      PixInput* target = targets_[i].get();
      int textureIndex = targetTextureIndices_[i];
      target->setInputTexture(0, textureIndex);
      target->setInputSize(PixSize{}, textureIndex);
      target->setTextureDelegate(nullptr, textureIndex);
      target->setInputRotation(PixRotationNone, textureIndex);
    }
    targets_.clear();
    targetTextureIndices_.clear();
    allTargetsWantMonochromeData_ = true;
  });
}

void PixOutput::initializeOutputTextureIfNeeded() {
  dispatchSyncOnContextQueue([&] {
    // Checked on the context queue, so two callers cannot both create a texture.
    if (outputTexture_) return;
    PixContext::useImageProcessingContext();
    glActiveTexture(GL_TEXTURE0);
    outputTexture_ = plat::GlTexture::make();
    glBindTexture(GL_TEXTURE_2D, outputTexture_.get());
    // Only the filter and wrap parameters are set here; the texture has no storage until a
    // subclass uploads into it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(outputTextureOptions_.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(outputTextureOptions_.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(outputTextureOptions_.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(outputTextureOptions_.wrapT));
    glBindTexture(GL_TEXTURE_2D, 0);
  });
}

void PixOutput::deleteOutputTexture() {
  if (!outputTexture_) return;
  dispatchSyncOnContextQueue([&] {
    PixContext::useImageProcessingContext();
    // Freeing a GL texture needs the context current, hence the sync on the context queue.
    outputTexture_.reset();
  });
}

void PixOutput::cleanupOutputImage() { plat::logf("WARNING: Undefined image cleanup"); }

void PixOutput::conserveMemoryForNextFrame() {
  shouldConserveMemoryForNextFrame_ = true;
  for (auto& target : targets_)
    if (target.get() != targetToIgnoreForUpdates_) target->conserveMemoryForNextFrame();
}

void PixOutput::textureNoLongerNeededForTarget(PixInput*) {
  // An unsigned count: a report at 0 wraps and cleans nothing up.
  --outputTextureRetainCount_;
  // The image is cleaned up only when the count falls from 1 to 0.
  if (outputTextureRetainCount_ == 0) cleanupOutputImage();
}

std::shared_ptr<PixImage> PixOutput::newCGImageFromCurrentlyProcessedOutputWithOrientation(PixImageOrientation) {
  // This base returns no image, so every reading helper below returns null unless a subclass
  // provides one.
  return nullptr;
}

std::shared_ptr<PixImage> PixOutput::newCGImageFromCurrentlyProcessedOutput() {
  return newCGImageFromCurrentlyProcessedOutputWithOrientation(
      imageOrientationForDeviceOrientation(currentDeviceOrientation()));
}

std::shared_ptr<PixImage> PixOutput::imageFromCurrentlyProcessedOutput() {
  return imageFromCurrentlyProcessedOutputWithOrientation(
      imageOrientationForDeviceOrientation(currentDeviceOrientation()));
}

std::shared_ptr<PixImage> PixOutput::imageFromCurrentlyProcessedOutputWithOrientation(
    PixImageOrientation orientation) {
  auto image = newCGImageFromCurrentlyProcessedOutputWithOrientation(orientation);
  if (image) {
    // A null image passes through; an image gets scale 1 and the requested orientation.
    image->setScale(1.0f);
    image->setOrientation(orientation);
  }
  return image;
}

std::shared_ptr<PixImage> PixOutput::newCGImageByFilteringCGImage(const std::shared_ptr<PixImage>& image) {
  return newCGImageByFilteringCGImage(image, PixImageOrientation::Up);
}

std::shared_ptr<PixImage> PixOutput::newCGImageByFilteringCGImage(const std::shared_ptr<PixImage>& image,
                                                                 PixImageOrientation orientation) {
  auto picture = PixPicture::make(image).value_or(nullptr);
  if (!picture) return nullptr;
  auto self = dynamic_cast<PixInput*>(this);
  // Only an object that is also a PixInput can be a target of the picture; any other returns null.
  if (!self) return nullptr;
  // The picture holds its targets strongly; lend it this object for the pass
  // without transferring ownership.
  std::shared_ptr<PixInput> lent(self, [](PixInput*) {});
  picture->addTarget(lent);
  picture->processImage();
  auto result = newCGImageFromCurrentlyProcessedOutputWithOrientation(orientation);
  // Removed once the result is read; removing also calls endProcessing on this object.
  picture->removeTarget(lent);
  return result;
}

std::shared_ptr<PixImage> PixOutput::imageByFilteringImage(const std::shared_ptr<PixImage>& image) {
  // A null image is filtered as Up; the result takes the source's scale and orientation.
  auto result = newCGImageByFilteringCGImage(image, image ? image->orientation() : PixImageOrientation::Up);
  if (result && image) {
    result->setScale(image->scale());
    result->setOrientation(image->orientation());
  }
  return result;
}

void PixOutput::setAudioEncodingTarget(std::shared_ptr<PixMovieWriter> target) {
  audioEncodingTarget_ = std::move(target);
  // Turns on the writer's audio track so that its processAudioBuffer accepts samples; a null
  // target only clears the link.
  if (audioEncodingTarget_ && !audioEncodingTarget_->hasAudioTrack()) audioEncodingTarget_->setHasAudioTrack(true);
}

}  // namespace pix
