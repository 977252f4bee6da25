/*
 * Snapshots the view into an image of a requested size, doubled on a 2x screen. The layer is first
 * drawn into a picture the document's size, scaled by the output size over the document size. That
 * picture is then cropped to the viewBox plus a 10-point margin, fitted with its aspect kept, and
 * centred on white.
 */
#include "pose/svg/views/VXSVGView.h"

#include <cairo.h>

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Screen.h"
#include "pose/svg/SVGDocument.h"

namespace pose::svg {

std::shared_ptr<plat::Image> VXSVGView::imageWithUIView(plat::Size size) {
  if (!document()) return nullptr;
  double W = size.width, H = size.height;
  // Only a scale of exactly 2 doubles the size; any other scale keeps it as given.
  if (plat::Screen::main().scale() == 2.0) W *= 2, H *= 2;
  double dw = document()->width(), dh = document()->height();
  // Null when either size is below 1 or the document exceeds the image size limit.
  if (!(dw >= 1 && dh >= 1 && W >= 1 && H >= 1) || dw > plat::Image::kMaxDimension || dh > plat::Image::kMaxDimension)
    return nullptr;
  // The view's layer scaled to (W / dw, H / dh), drawn into a picture of the document's size.
  plat::GraphicsContext full(plat::Size{dw, dh}, 1.0);
  cairo_t* cr = full.cairo();
  cairo_save(cr);
  cairo_scale(cr, W / dw, H / dh);
  // Moves the view's origin to the picture's corner.
  cairo_translate(cr, -frame().x(), -frame().y());
  plat::Compositor::drawLayer(cr, layer(), plat::RunLoop::main().now());
  cairo_restore(cr);
  auto drawn = full.makeImage();

  const plat::Rect& vb = document()->viewBoxFrame();
  double x = std::max(0.0, vb.x() - 10), y = std::max(0.0, vb.y() - 10);
  // The margin is clamped to the picture: a 100 by 100 document with viewBox (5, 5, 50, 50) gives
  // x = y = 0 and w = h = min(100, 70) = 70.
  double w = std::min(dw - x, vb.width() + 20), h = std::min(dh - y, vb.height() + 20);
  if (!(w > 0 && h > 0)) return nullptr;
  // The smaller scale fits the whole crop; for W = H = 140 and that 70 by 70 crop, s = 2.
  double s = std::min(W / w, H / h);
  plat::GraphicsContext out(plat::Size{W, H}, 1.0);
  out.setFillColor(plat::Color::white());
  out.fillRect(plat::Rect(0, 0, W, H));
  out.setInterpolationQuality(plat::InterpolationQuality::Medium);
  out.clipToRect(plat::Rect((W - w * s) / 2, (H - h * s) / 2, w * s, h * s));
  // The whole picture is drawn at scale s, offset so that the crop's corner lands on the clip's
  // corner.
  out.drawImage(plat::Rect((W - w * s) / 2 - x * s, (H - h * s) / 2 - y * s, dw * s, dh * s), *drawn);
  return out.makeImage();
}

}  // namespace pose::svg
