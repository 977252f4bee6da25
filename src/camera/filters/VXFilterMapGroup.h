#pragma once
// Grayscale, then the glow blur, then the glow's red channel picks a colour
// from a map image: the common body of the blue-ink and poster looks, which
// differ only in their map. The group owns its members for its lifetime.
#include <memory>
#include <string>

#include "pix/PixFilterGroup.h"

namespace pix {
class PixGrayscaleFilter;
class PixPicture;
}  // namespace pix

namespace camera {

class VXFilterFastglow;
class VXFilterPosterColor;

class VXFilterMapGroup : public pix::PixFilterGroup {
 public:
  // `mapName`: the bundle's map image (blanked PNG data).
  explicit VXFilterMapGroup(const std::string& mapName);

  const std::shared_ptr<pix::PixGrayscaleFilter>& grayFilter() const { return grayFilter_; }
  const std::shared_ptr<VXFilterFastglow>& blurFilter() const { return blurFilter_; }
  const std::shared_ptr<VXFilterPosterColor>& posterFilter() const { return posterFilter_; }
  // Null when the map image is missing.
  const std::shared_ptr<pix::PixPicture>& sourcePicture1() const { return sourcePicture1_; }

 private:
  std::shared_ptr<pix::PixGrayscaleFilter> grayFilter_;
  std::shared_ptr<VXFilterFastglow> blurFilter_;
  std::shared_ptr<VXFilterPosterColor> posterFilter_;
  std::shared_ptr<pix::PixPicture> sourcePicture1_;
};

}  // namespace camera
