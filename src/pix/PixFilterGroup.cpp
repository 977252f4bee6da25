/*
 * Lets a chain of filters act as one filter. Input-side calls fan out to each initial filter,
 * while target, completion-block, capture and read-back calls go to the terminal filter alone.
 * Forced processing sizes go to every filter added with addFilter. The group stands in as the
 * texture delegate of its initial filters: it counts their releases for each frame and passes one
 * release to its own upstream delegate. With no terminal filter set, target calls do nothing and
 * read-back gives null.
 */
#include "pix/PixFilterGroup.h"

#include <algorithm>

#include "pix/PixContext.h"

namespace pix {

// Initial filters may outlive the group: they must not keep it as delegate.
PixFilterGroup::~PixFilterGroup() { releaseInitialFilters(); }

// The new initial filters get no delegate until setTextureDelegate runs again, because releasing
// the old ones resets the delegated index to -1.
void PixFilterGroup::setInitialFilters(std::vector<std::shared_ptr<PixInput>> filters) {
  releaseInitialFilters();
  initialFilters_ = std::move(filters);
}

void PixFilterGroup::releaseInitialFilters() {
  // An index of -1 means the group never handed itself out as delegate, so there is nothing to
  // clear.
  if (delegatedTextureIndex_ < 0) return;
  // The delegates are cleared on the context queue, in order with the frame work that runs there.
  dispatchSyncOnContextQueue([&] {
    for (auto& filter : initialFilters_) filter->setTextureDelegate(nullptr, delegatedTextureIndex_);
  });
  delegatedTextureIndex_ = -1;
}

void PixFilterGroup::addFilter(const std::shared_ptr<PixOutput>& filter) { filters_.push_back(filter); }

void PixFilterGroup::removeFilter(const std::shared_ptr<PixOutput>& filter) {
  // The erase-remove idiom drops every copy of the pointer; initial and terminal filters are left
  // untouched.
  filters_.erase(std::remove(filters_.begin(), filters_.end(), filter), filters_.end());
}

void PixFilterGroup::addTarget(const std::shared_ptr<PixInput>& target, int textureLocation) {
  // Without a terminal filter the target is silently not attached.
  if (terminalFilter_) terminalFilter_->addTarget(target, textureLocation);
}

void PixFilterGroup::removeTarget(const std::shared_ptr<PixInput>& target) {
  if (terminalFilter_) terminalFilter_->removeTarget(target);
}

void PixFilterGroup::removeAllTargets() {
  if (terminalFilter_) terminalFilter_->removeAllTargets();
}

void PixFilterGroup::setTargetToIgnoreForUpdates(const PixInput* target) {
  if (terminalFilter_) terminalFilter_->setTargetToIgnoreForUpdates(target);
}

const PixOutput::FrameProcessingCompletionBlock& PixFilterGroup::frameProcessingCompletionBlock() const {
  // A static empty block gives a reference that stays valid after the call returns when there is
  // no terminal filter.
  static const FrameProcessingCompletionBlock none;
  return terminalFilter_ ? terminalFilter_->frameProcessingCompletionBlock() : none;
}

void PixFilterGroup::setFrameProcessingCompletionBlock(FrameProcessingCompletionBlock block) {
  if (terminalFilter_) terminalFilter_->setFrameProcessingCompletionBlock(std::move(block));
}

void PixFilterGroup::prepareForImageCapture() {
  if (terminalFilter_) terminalFilter_->prepareForImageCapture();
}

std::shared_ptr<PixImage> PixFilterGroup::newCGImageFromCurrentlyProcessedOutputWithOrientation(
    PixImageOrientation orientation) {
  return terminalFilter_ ? terminalFilter_->newCGImageFromCurrentlyProcessedOutputWithOrientation(orientation)
                         : nullptr;
}

void PixFilterGroup::forceProcessingAtSize(PixSize size) {
  // Only filters added with addFilter get the size; an initial filter gets it only if it was also
  // added.
  for (auto& filter : filters_) filter->forceProcessingAtSize(size);
}

void PixFilterGroup::forceProcessingAtSizeRespectingAspectRatio(PixSize size) {
  for (auto& filter : filters_) filter->forceProcessingAtSizeRespectingAspectRatio(size);
}

void PixFilterGroup::newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) {
  // The count is reset each frame to the number of initial filters, including one set to be
  // ignored for updates.
  outputTextureRetainCount_ = static_cast<uint32_t>(initialFilters_.size());
  for (auto& filter : initialFilters_)
    if (filter != inputFilterToIgnoreForUpdates_) filter->newFrameReadyAtTime(frameTime, textureIndex);
}

void PixFilterGroup::setInputTexture(GLuint texture, int textureIndex) {
  for (auto& filter : initialFilters_) filter->setInputTexture(texture, textureIndex);
}

void PixFilterGroup::setTextureDelegate(PixTextureDelegate* delegate, int textureIndex) {
  firstTextureDelegate_ = delegate;
  delegatedTextureIndex_ = textureIndex;
  // The upstream delegate and index are kept for the release counting and for
  // releaseInitialFilters.
  for (auto& filter : initialFilters_) filter->setTextureDelegate(this, textureIndex);
}

void PixFilterGroup::setInputSize(PixSize size, int textureIndex) {
  for (auto& filter : initialFilters_) filter->setInputSize(size, textureIndex);
}

void PixFilterGroup::setInputRotation(PixRotationMode rotation, int textureIndex) {
  for (auto& filter : initialFilters_) filter->setInputRotation(rotation, textureIndex);
}

void PixFilterGroup::endProcessing() {
  // Every target is attached to the terminal filter, so the group's own list
  // is empty and the end only marks the group.
  if (isEndProcessing_) return;
  // The flag makes every later call return at once.
  isEndProcessing_ = true;
  for (auto& target : targets_) target->endProcessing();
}

void PixFilterGroup::conserveMemoryForNextFrame() {
  for (auto& filter : initialFilters_) filter->conserveMemoryForNextFrame();
}

bool PixFilterGroup::wantsMonochromeInput() {
  // std::all_of is true on an empty range, so a group with no initial filters reports that it
  // wants monochrome input.
  return std::all_of(initialFilters_.begin(), initialFilters_.end(),
                     [](const std::shared_ptr<PixInput>& f) { return f->wantsMonochromeInput(); });
}

void PixFilterGroup::setCurrentlyReceivingMonochromeInput(bool value) {
  for (auto& filter : initialFilters_) filter->setCurrentlyReceivingMonochromeInput(value);
}

void PixFilterGroup::textureNoLongerNeededForTarget(PixInput*) {
  // With three initial filters, the first two releases only count down; the third brings the count
  // to 0 and sends one release upstream, naming the group as the target.
  --outputTextureRetainCount_;
  if (outputTextureRetainCount_ == 0 && firstTextureDelegate_) firstTextureDelegate_->textureNoLongerNeededForTarget(this);
}

}  // namespace pix
