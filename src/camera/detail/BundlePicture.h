#pragma once
// A still picture of the pipeline made from a platform image with its
// pixels as the platform holds them: premultiplied alpha, as the layer
// shaders expect. Null for a null or empty image. Main thread.
#include <memory>

namespace plat {
class Image;
}
namespace pix {
class PixPicture;
}

namespace camera::detail {

std::shared_ptr<pix::PixPicture> premultipliedPicture(const std::shared_ptr<plat::Image>& image);

}  // namespace camera::detail
