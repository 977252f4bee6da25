/*
 * Builds a group in which the luminosity filter's measurement, times thresholdMultiplier_, becomes
 * the threshold filter's threshold. Both filters take the group's input, and the threshold
 * filter's output is the group's output.
 */
#include "pix/filters/PixAverageLuminanceThresholdFilter.h"

#include "pix/filters/PixLuminanceThresholdFilter.h"
#include "pix/filters/PixLuminosity.h"

namespace pix {

PixAverageLuminanceThresholdFilter::PixAverageLuminanceThresholdFilter()
    : luminosity_(std::make_shared<PixLuminosity>()), threshold_(std::make_shared<PixLuminanceThresholdFilter>()) {
  addFilter(luminosity_);
  addFilter(threshold_);
  // The block holds the threshold filter weakly; the group owns both.
  std::weak_ptr<PixLuminanceThresholdFilter> weakThreshold = threshold_;
  // thresholdMultiplier_ is read when the callback runs, so a change applies from the next
  // measurement: an average of 0.4 times 1.5 sets 0.6.
  luminosity_->setLuminosityProcessingFinishedBlock([this, weakThreshold](float luminosity, const plat::MediaTime&) {
    if (auto threshold = weakThreshold.lock()) threshold->setThreshold(luminosity * thresholdMultiplier_);
  });
  setInitialFilters({luminosity_, threshold_});
  setTerminalFilter(threshold_);
}

}  // namespace pix
