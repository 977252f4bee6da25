/*
 * Wires the grayscale, glow and poster-colour filters into one group and feeds the decoded map
 * picture to input 1 of the poster filter.
 */
#include "camera/filters/VXFilterMapGroup.h"

#include "camera/UIImageGPU.h"
#include "camera/filters/VXFilterFastglow.h"
#include "camera/filters/VXFilterPosterColor.h"
#include "camera/detail/BundlePicture.h"
#include "pix/PixGrayscaleFilter.h"
#include "pix/PixPicture.h"

namespace camera {

VXFilterMapGroup::VXFilterMapGroup(const std::string& mapName) {
  grayFilter_ = std::make_shared<pix::PixGrayscaleFilter>();
  addFilter(grayFilter_);
  blurFilter_ = std::make_shared<VXFilterFastglow>();
  grayFilter_->addTarget(blurFilter_);
  addFilter(blurFilter_);
  posterFilter_ = std::make_shared<VXFilterPosterColor>();
  // When the map does not decode, the picture is null and input 1 of the poster filter stays
  // unset.
  sourcePicture1_ = detail::premultipliedPicture(UIImageGPU::decodePngNamed(mapName));
  if (sourcePicture1_) sourcePicture1_->addTarget(posterFilter_, 1);
  blurFilter_->addTarget(posterFilter_);
  addFilter(posterFilter_);
  // The group's input enters at the grayscale filter and its output leaves from the poster filter.
  setInitialFilters({grayFilter_});
  setTerminalFilter(posterFilter_);
}

}  // namespace camera
