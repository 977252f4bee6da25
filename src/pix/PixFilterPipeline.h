#pragma once
// An ordered list of filters between one source and one target, rewired
// whenever the list changes: input -> filter 0 -> ... -> last -> output. Each
// link in the chain loses every other target it had; an empty list feeds the
// input straight to the output. The list may be given, or built from a
// filter configuration (a dictionary or a property-list file holding one)
// whose classes and setters come from a lookup. Not itself a source or a
// target; its members and rewiring are guarded by one lock.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pix/PixInput.h"
#include "pix/PixOutput.h"
#include "platform/core/Value.h"

namespace pix {

class PixFilterClassLookup;
class PixImage;

class PixFilterPipeline {
 public:
  // Each filter is a source and a target both (a filter or a group).
  using Filters = std::vector<std::shared_ptr<PixOutput>>;

  PixFilterPipeline(Filters orderedFilters, std::shared_ptr<PixOutput> input, std::shared_ptr<PixInput> output);
  // Null, after logging "Sorry, a parsing error occurred.", when the
  // configuration cannot be read; then no filter has been made.
  static std::unique_ptr<PixFilterPipeline> createWithConfiguration(const plat::Value& configuration,
                                                                    const PixFilterClassLookup& lookup,
                                                                    std::shared_ptr<PixOutput> input,
                                                                    std::shared_ptr<PixInput> output);
  static std::unique_ptr<PixFilterPipeline> createWithConfigurationFile(const std::string& path,
                                                                        const PixFilterClassLookup& lookup,
                                                                        std::shared_ptr<PixOutput> input,
                                                                        std::shared_ptr<PixInput> output);

  void addFilter(const std::shared_ptr<PixOutput>& filter, size_t index);
  void addFilter(const std::shared_ptr<PixOutput>& filter);
  void replaceFilterAtIndex(size_t index, const std::shared_ptr<PixOutput>& filter);
  void removeFilterAtIndex(size_t index);
  void removeAllFilters();
  void replaceAllFilters(Filters filters);

  Filters filters() const;
  std::shared_ptr<PixOutput> input() const;
  std::shared_ptr<PixInput> output() const;

  // The last filter's current frame; null with an empty list.
  std::shared_ptr<PixImage> currentFilteredFrame();
  std::shared_ptr<PixImage> currentFilteredFrameWithOrientation(PixImageOrientation orientation);
  std::shared_ptr<PixImage> newCGImageFromCurrentFilteredFrame();
  std::shared_ptr<PixImage> newCGImageFromCurrentFilteredFrameWithOrientation(PixImageOrientation orientation);

 private:
  void refreshFilters();
  std::shared_ptr<PixOutput> lastFilter() const;

  mutable std::mutex mutex_;
  Filters filters_;
  std::shared_ptr<PixOutput> input_;
  std::shared_ptr<PixInput> output_;
};

}  // namespace pix
