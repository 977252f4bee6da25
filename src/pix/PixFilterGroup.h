#pragma once
// A chain of filters acting as one filter: input goes to the initial
// filters, output comes from the terminal filter, to which the group hands
// its targets. The group draws nothing itself and never connects members;
// its user does that with addTarget.
#include <memory>
#include <vector>

#include "pix/PixFilter.h"

namespace pix {

class PixFilterGroup : public PixOutput, public PixInput {
 public:
  PixFilterGroup() = default;
  ~PixFilterGroup() override;

  void addFilter(const std::shared_ptr<PixOutput>& filter);
  void removeFilter(const std::shared_ptr<PixOutput>& filter);
  std::shared_ptr<PixOutput> filterAtIndex(size_t index) const { return filters_.at(index); }
  size_t filterCount() const { return filters_.size(); }
  // Members are filters or groups: both are sources and targets.
  // Filters no longer initial stop reporting to this group.
  void setInitialFilters(std::vector<std::shared_ptr<PixInput>> filters);
  const std::vector<std::shared_ptr<PixInput>>& initialFilters() const { return initialFilters_; }
  void setTerminalFilter(std::shared_ptr<PixOutput> filter) { terminalFilter_ = std::move(filter); }
  const std::shared_ptr<PixOutput>& terminalFilter() const { return terminalFilter_; }
  void setInputFilterToIgnoreForUpdates(std::shared_ptr<PixInput> filter) {
    inputFilterToIgnoreForUpdates_ = std::move(filter);
  }
  const std::shared_ptr<PixInput>& inputFilterToIgnoreForUpdates() const { return inputFilterToIgnoreForUpdates_; }

  // Output side: the terminal filter's.
  using PixOutput::addTarget;
  void addTarget(const std::shared_ptr<PixInput>& target, int textureLocation) override;
  void removeTarget(const std::shared_ptr<PixInput>& target) override;
  void removeAllTargets() override;
  void setTargetToIgnoreForUpdates(const PixInput* target) override;
  const FrameProcessingCompletionBlock& frameProcessingCompletionBlock() const override;
  void setFrameProcessingCompletionBlock(FrameProcessingCompletionBlock block) override;
  void prepareForImageCapture() override;
  std::shared_ptr<PixImage> newCGImageFromCurrentlyProcessedOutputWithOrientation(
      PixImageOrientation orientation) override;
  void forceProcessingAtSize(PixSize size) override;
  void forceProcessingAtSizeRespectingAspectRatio(PixSize size) override;

  // Input side: the initial filters'.
  void newFrameReadyAtTime(const plat::MediaTime& frameTime, int textureIndex) override;
  void setInputTexture(GLuint texture, int textureIndex) override;
  void setTextureDelegate(PixTextureDelegate* delegate, int textureIndex) override;
  int nextAvailableTextureIndex() override { return 0; }
  void setInputSize(PixSize size, int textureIndex) override;
  void setInputRotation(PixRotationMode rotation, int textureIndex) override;
  PixSize maximumOutputSize() override { return {}; }
  void endProcessing() override;
  bool shouldIgnoreUpdatesToThisTarget() override { return PixOutput::shouldIgnoreUpdatesToThisTarget(); }
  bool enabled() override { return PixOutput::enabled(); }
  void conserveMemoryForNextFrame() override;
  bool wantsMonochromeInput() override;
  void setCurrentlyReceivingMonochromeInput(bool value) override;

  void textureNoLongerNeededForTarget(PixInput* target) override;

 private:
  std::vector<std::shared_ptr<PixOutput>> filters_;
  std::vector<std::shared_ptr<PixInput>> initialFilters_;
  std::shared_ptr<PixOutput> terminalFilter_;
  std::shared_ptr<PixInput> inputFilterToIgnoreForUpdates_;
  bool isEndProcessing_ = false;
  int delegatedTextureIndex_ = -1;  // where this group is its initial filters' texture delegate

  // Clears this group as texture delegate of its initial filters.
  void releaseInitialFilters();
};

}  // namespace pix
