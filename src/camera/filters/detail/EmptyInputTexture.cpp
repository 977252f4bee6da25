#include "camera/filters/detail/EmptyInputTexture.h"

#include <memory>

#include "pix/PixImage.h"
#include "pix/PixPicture.h"

namespace camera::detail {

GLuint emptyInputTexture() {
  // A still picture of one transparent pixel, uploaded by the pipeline like
  // any other. One context for the process: it is never released (releasing
  // it at exit would need the context queue after it has gone).
  static const std::shared_ptr<pix::PixPicture>* picture =
      new std::shared_ptr<pix::PixPicture>(pix::PixPicture::create(std::make_shared<pix::PixImage>(1, 1)));
  return *picture ? (*picture)->textureForOutput() : 0;
}

}  // namespace camera::detail
