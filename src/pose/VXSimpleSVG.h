#pragma once
// The small SVG renderer used for pose thumbnails, SVG layer textures and
// the shape picture: it reads the root's size and viewBox once and draws
// the document's paths into a new picture on each request. Rendering a
// document without a viewBox area gives no picture.

#include <memory>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Screen.h"
#include "pose/VXSVGElement.h"

namespace pose {

class VXSVGParse;

class VXSimpleSVG : public VXSVGParseDelegate {
 public:
  // `screenScale` is the scale of the screen the pictures are made for; a
  // scale-2 screen gets pictures twice the requested size, any other 1.3 times.
  explicit VXSimpleSVG(std::string data, double screenScale = plat::Screen::main().scale());
  ~VXSimpleSVG() override;

  void parseHeader();
  // Fitted into `size` with `margin` on each side (no screen factor).
  std::shared_ptr<plat::Image> renderToImage(plat::Size size, plat::Size margin, const plat::Color& background);
  // Fitted into `size` at screen density; the picture has the viewBox's aspect ratio.
  std::shared_ptr<plat::Image> renderToImage(plat::Size size, const plat::Color& background);
  // Centred on the viewBox and cropped to `size`.
  std::shared_ptr<plat::Image> renderToImage2(plat::Size size, const plat::Color& background);

  void setViewWidth(float w) override { viewWidth_ = w; }
  void setViewHeight(float h) override { viewHeight_ = h; }
  void setViewBoxFrame(const plat::Rect& r) override { viewBoxFrame_ = r; }
  const plat::Rect& viewBoxFrame() const { return viewBoxFrame_; }
  float viewWidth() const { return viewWidth_; }
  float viewHeight() const { return viewHeight_; }

 private:
  // Draws the paths at scale `s` into a (w, h) picture over `background`, shifted by (dx, dy).
  std::shared_ptr<plat::Image> draw(double w, double h, double s, double dx, double dy,
                                    const plat::Color& background);
  // Pixels per requested unit at screen density.
  double densityFactor() const { return screenScale_ == 2.0 ? 2.0 : 1.3; }
  std::string stream_;
  double screenScale_;
  std::unique_ptr<VXSVGParse> parser_;
  plat::Rect viewBoxFrame_;
  float viewWidth_ = 0, viewHeight_ = 0;
};

}  // namespace pose
