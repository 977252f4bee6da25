/*
 * Keeps an ordered list of filters and rewires the chain after every change. Each mutator checks
 * that the filter is also a target, takes the lock, edits filters_, then calls refreshFilters,
 * which strips and re-adds targets from the input through each filter to the output. The two
 * factories read a configuration, either a value or a property-list file. On failure they log and
 * return null; otherwise they build the filters through the lookup. Frame read-backs copy the last
 * filter under the lock, then query it after the lock is released.
 */
#include "pix/PixFilterPipeline.h"

#include "pix/PixFilterConfiguration.h"
#include "pix/PixImage.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/store/PropertyList.h"

namespace pix {

namespace filter_pipeline {

// Downcasts a member to its target side and asserts when the object is only a source.
std::shared_ptr<PixInput> asTarget(const std::shared_ptr<PixOutput>& filter) {
  auto target = std::dynamic_pointer_cast<PixInput>(filter);
  VX_ASSERT(target, "PixFilterPipeline: every filter must be a source and a target");
  return target;
}

// Runs the cast only for its assertion; the results are dropped.
void checkFilters(const PixFilterPipeline::Filters& filters) {
  for (const auto& filter : filters) asTarget(filter);
}

// Writes two log entries: the fixed apology line, then the error's localized description.
void logParsingError(const plat::Error& error) {
  plat::Log::write("Sorry, a parsing error occurred.");
  plat::Log::write(error.localizedDescription());
}

}  // namespace filter_pipeline

// The filters are checked before the lock is taken. The initial wiring runs under the lock because
// refreshFilters expects it held.
PixFilterPipeline::PixFilterPipeline(Filters orderedFilters, std::shared_ptr<PixOutput> input,
                                     std::shared_ptr<PixInput> output)
    : filters_(std::move(orderedFilters)), input_(std::move(input)), output_(std::move(output)) {
  filter_pipeline::checkFilters(filters_);
  std::lock_guard lock(mutex_);
  refreshFilters();
}

// makeFilters runs only after read succeeds, so a configuration that fails to parse creates no
// filter objects.
std::unique_ptr<PixFilterPipeline> PixFilterPipeline::createWithConfiguration(const plat::Value& configuration,
                                                                              const PixFilterClassLookup& lookup,
                                                                              std::shared_ptr<PixOutput> input,
                                                                              std::shared_ptr<PixInput> output) {
  auto read = PixFilterConfiguration::read(configuration, lookup);
  if (!read) {
    filter_pipeline::logParsingError(read.error());
    return nullptr;
  }
  return std::make_unique<PixFilterPipeline>(read->makeFilters(), std::move(input), std::move(output));
}

// A file that cannot be read takes the same logging path as a parse error, so both print the same
// message.
std::unique_ptr<PixFilterPipeline> PixFilterPipeline::createWithConfigurationFile(const std::string& path,
                                                                                  const PixFilterClassLookup& lookup,
                                                                                  std::shared_ptr<PixOutput> input,
                                                                                  std::shared_ptr<PixInput> output) {
  auto configuration = plat::readPropertyListFile(path);
  if (!configuration) {
    filter_pipeline::logParsingError(configuration.error());
    return nullptr;
  }
  return createWithConfiguration(*configuration, lookup, std::move(input), std::move(output));
}

// The index may equal the size, which appends. With 3 filters, index 3 is accepted and index 4
// asserts.
void PixFilterPipeline::addFilter(const std::shared_ptr<PixOutput>& filter, size_t index) {
  filter_pipeline::asTarget(filter);
  std::lock_guard lock(mutex_);
  VX_ASSERT(index <= filters_.size(), "PixFilterPipeline: index beyond the end of the filters");
  filters_.insert(filters_.begin() + static_cast<std::ptrdiff_t>(index), filter);
  refreshFilters();
}

void PixFilterPipeline::addFilter(const std::shared_ptr<PixOutput>& filter) {
  filter_pipeline::asTarget(filter);
  std::lock_guard lock(mutex_);
  filters_.push_back(filter);
  refreshFilters();
}

// Unlike insertion, the index must name an existing slot, so it must be below the size.
void PixFilterPipeline::replaceFilterAtIndex(size_t index, const std::shared_ptr<PixOutput>& filter) {
  filter_pipeline::asTarget(filter);
  std::lock_guard lock(mutex_);
  VX_ASSERT(index < filters_.size(), "PixFilterPipeline: index beyond the end of the filters");
  filters_[index] = filter;
  refreshFilters();
}

// After the erase, the neighbours are linked directly: removing index 1 from [A, B, C] makes A
// feed C.
void PixFilterPipeline::removeFilterAtIndex(size_t index) {
  std::lock_guard lock(mutex_);
  VX_ASSERT(index < filters_.size(), "PixFilterPipeline: index beyond the end of the filters");
  filters_.erase(filters_.begin() + static_cast<std::ptrdiff_t>(index));
  refreshFilters();
}

void PixFilterPipeline::removeAllFilters() {
  std::lock_guard lock(mutex_);
  filters_.clear();
  refreshFilters();
}

// The whole new list is checked before the lock is taken and before anything changes, so a bad
// member asserts while the old list is still wired.
void PixFilterPipeline::replaceAllFilters(Filters filters) {
  filter_pipeline::checkFilters(filters);
  std::lock_guard lock(mutex_);
  filters_ = std::move(filters);
  refreshFilters();
}

// Returns a copy made under the lock, so a caller can iterate it while other threads edit the
// list.
PixFilterPipeline::Filters PixFilterPipeline::filters() const {
  std::lock_guard lock(mutex_);
  return filters_;
}

std::shared_ptr<PixOutput> PixFilterPipeline::input() const {
  std::lock_guard lock(mutex_);
  return input_;
}

std::shared_ptr<PixInput> PixFilterPipeline::output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

// Called with the lock held.
void PixFilterPipeline::refreshFilters() {
  // Example: input I, filters [A, B], output O gives I->A and A->B in the loop, then B->O after
  // it. With a null input, the first filter gets no source but still becomes the previous link.
  PixOutput* previous = input_.get();
  for (const auto& filter : filters_) {
    if (previous) {
      previous->removeAllTargets();
      previous->addTarget(filter_pipeline::asTarget(filter));
    }
    previous = filter.get();
  }
  // previous is null only when there is no input and the list is empty.
  if (!previous) return;
  previous->removeAllTargets();
  // With no output set, the last link is left with no targets at all.
  if (output_) previous->addTarget(output_);
}

// Copying the back pointer under the lock keeps that filter alive while the caller queries it
// unlocked.
std::shared_ptr<PixOutput> PixFilterPipeline::lastFilter() const {
  std::lock_guard lock(mutex_);
  return filters_.empty() ? nullptr : filters_.back();
}

// Read-backs come from the last filter, not from the output. With an empty list they return null
// even though the input still feeds the output.
std::shared_ptr<PixImage> PixFilterPipeline::currentFilteredFrame() {
  auto last = lastFilter();
  return last ? last->imageFromCurrentlyProcessedOutput() : nullptr;
}

std::shared_ptr<PixImage> PixFilterPipeline::currentFilteredFrameWithOrientation(PixImageOrientation orientation) {
  auto last = lastFilter();
  return last ? last->imageFromCurrentlyProcessedOutputWithOrientation(orientation) : nullptr;
}

std::shared_ptr<PixImage> PixFilterPipeline::newCGImageFromCurrentFilteredFrame() {
  auto last = lastFilter();
  return last ? last->newCGImageFromCurrentlyProcessedOutput() : nullptr;
}

std::shared_ptr<PixImage> PixFilterPipeline::newCGImageFromCurrentFilteredFrameWithOrientation(
    PixImageOrientation orientation) {
  auto last = lastFilter();
  return last ? last->newCGImageFromCurrentlyProcessedOutputWithOrientation(orientation) : nullptr;
}

}  // namespace pix
