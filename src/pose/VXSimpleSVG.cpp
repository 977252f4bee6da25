/*
 * Holds an SVG document's text and a parser over it. Construction reads only the header, which
 * reports the root's size and viewBox back through the delegate setters. Each render call derives
 * a scale and offset from the viewBox. draw then makes a pooled picture, paints the background,
 * shifts the context and has the parser draw the paths at that scale. The parser keeps a pointer
 * to this object as its delegate, so the destructor clears it.
 */
#include "pose/VXSimpleSVG.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/GraphicsContext.h"
#include "pose/VXSVGParse.h"
#include "pose/detail/PictureBuffers.h"

namespace pose {

VXSimpleSVG::VXSimpleSVG(std::string data, double screenScale) : stream_(std::move(data)), screenScale_(screenScale) {
  parseHeader();
}

VXSimpleSVG::~VXSimpleSVG() {
  if (parser_) parser_->setDelegate(nullptr);
}

void VXSimpleSVG::parseHeader() {
  // With empty data parser_ stays null, and every render call returns nullptr.
  if (stream_.empty()) return;
  parser_ = std::make_unique<VXSVGParse>(stream_, 1.0f);
  parser_->setDelegate(this);
  parser_->parseHeader();
}

// Callers check parser_ before calling. The !(w >= 1 && h >= 1) form also refuses NaN sizes.
std::shared_ptr<plat::Image> VXSimpleSVG::draw(double w, double h, double s, double dx, double dy,
                                               const plat::Color& background) {
  // Nothing to fit, or a picture no decoder would accept: no picture.
  if (!(w >= 1 && h >= 1) || w > plat::Image::kMaxDimension || h > plat::Image::kMaxDimension || !std::isfinite(s))
    return nullptr;
  // The picture's memory is kept for the next picture of its size when it
  // is freed: thumbnails draw one after the other at the same sizes.
  auto picture = detail::pooledPicture(std::max(1, int(std::ceil(w))), std::max(1, int(std::ceil(h))));
  if (!picture) return nullptr;
  plat::GraphicsContext ctx(picture);
  ctx.setFillColor(background);
  ctx.fillRect(plat::Rect(0, 0, w, h));
  // The shift is applied after the background fill, so the background still covers the whole
  // picture.
  ctx.translate(dx, dy);
  // The scale is set on the shared parser before each pass, so every request draws at its own
  // scale.
  parser_->setScale(static_cast<float>(s));
  parser_->parsePath(ctx);
  return ctx.target();  // drawn for the caller alone: no copy
}

std::shared_ptr<plat::Image> VXSimpleSVG::renderToImage(plat::Size size, plat::Size margin,
                                                        const plat::Color& background) {
  const plat::Rect& vb = viewBoxFrame_;
  if (!parser_ || !(vb.width() > 0 && vb.height() > 0)) return nullptr;
  // Example: viewBox 5 0 100 50, size 200x200 and margin 10x10 give s = min(2, 4) = 2. The picture
  // is 220x120, and dx = 10 - 2*5 = 0, which puts the viewBox's left edge at the margin.
  double s = std::min(size.width / vb.width(), size.height / vb.height());
  return draw(2 * margin.width + vb.width() * s, 2 * margin.height + vb.height() * s, s,
              margin.width - s * vb.x(), margin.height - s * vb.y(), background);
}

std::shared_ptr<plat::Image> VXSimpleSVG::renderToImage(plat::Size size, const plat::Color& background) {
  const plat::Rect& vb = viewBoxFrame_;
  if (!parser_ || !(vb.width() > 0 && vb.height() > 0)) return nullptr;
  // Example: size 100x100 with factor 1.3 gives W = H = 130. A viewBox 0 0 200 100 then gives s =
  // min(0.65, 1.3) = 0.65 and a 130x65 picture.
  double factor = densityFactor();
  double W = size.width * factor, H = size.height * factor;
  double s = std::min(W / vb.width(), H / vb.height());
  return draw(vb.width() * s, vb.height() * s, s, -s * vb.x(), -s * vb.y(), background);
}

std::shared_ptr<plat::Image> VXSimpleSVG::renderToImage2(plat::Size size, const plat::Color& background) {
  const plat::Rect& vb = viewBoxFrame_;
  if (!parser_ || !(vb.width() > -10 && vb.height() > -10)) return nullptr;
  double factor = densityFactor();
  double W = size.width * factor, H = size.height * factor;
  // The fit leaves 10 extra viewBox units on each axis.
  double s = std::min(W / (vb.width() + 10), H / (vb.height() + 10));
  // (ox, oy) is how far the scaled viewBox centre lies from the centre of the W x H crop.
  double ox = vb.midX() * s - W / 2, oy = vb.midY() * s - H / 2;
  // A negative offset is clamped to 0, and both crop sides shrink by the largest shortfall.
  // Example: W = H = 130 and viewBox 0 0 100 100 give s = 130/110 ≈ 1.18 and ox = oy ≈ 59.1 - 65 =
  // -5.9. The crop becomes about 124.1 square at offset 0.
  double shortfall = std::max({0.0, -ox, -oy});
  ox = std::max(ox, 0.0);
  oy = std::max(oy, 0.0);
  W -= shortfall;
  H -= shortfall;
  // The canvas covers the whole root size at scale s, unshifted. The crop then takes its window at
  // (ox, oy).
  auto canvas = draw(viewWidth_ * s, viewHeight_ * s, s, 0, 0, background);
  if (!canvas || !(W >= 1 && H >= 1)) return nullptr;
  plat::GraphicsContext crop(plat::Size{W, H}, 1.0);
  crop.drawImage(plat::Rect(-ox, -oy, canvas->width(), canvas->height()), *canvas);
  return crop.makeImage();
}

}  // namespace pose
