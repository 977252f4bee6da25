#pragma once
// An SVG view that can snapshot its document's viewBox, with a small
// margin, fitted and centred on white into a picture of a given size.

#include <memory>

#include "platform/gfx/Image.h"
#include "pose/svg/views/SVGView.h"

namespace pose::svg {

class VXSVGView : public SVGView {
 public:
  using SVGView::SVGView;
  // Null when the view shows no document or the document has no area.
  std::shared_ptr<plat::Image> imageWithUIView(plat::Size size);
};

}  // namespace pose::svg
