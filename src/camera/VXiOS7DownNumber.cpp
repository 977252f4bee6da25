#include "camera/VXiOS7DownNumber.h"

#include <utility>
#include <vector>

#include "kit/VXCommonClass.h"
#include "platform/core/Log.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TentBlur.h"
#include "platform/gfx/TextLayout.h"
#include "platform/ui/Screen.h"

namespace camera {

namespace {
// Points of dark edge around each stroke of the numeral (half of it outside).
constexpr double kEdgeWidth = 5;
}  // namespace

VXiOS7DownNumber::VXiOS7DownNumber(const plat::Rect& frame) : plat::ImageView(frame) {}

void VXiOS7DownNumber::blurryContext(plat::GraphicsContext& context, float level) {
  const auto& target = context.target();
  if (!target) return;
  const int kernel = plat::tentKernelSizeForLevel(level);
  const size_t rowBytes = static_cast<size_t>(target->stride());
  std::vector<uint8_t> out;
  try {
    out.resize(rowBytes * static_cast<size_t>(target->height()));
  } catch (const std::bad_alloc&) {
    plat::Log::write("No pixelbuffer");
    return;
  }
  const plat::TentBlurResult result =
      plat::tentConvolve(target->data(), out.data(), target->width(), target->height(), rowBytes, kernel, kernel);
  if (result != plat::TentBlurResult::Ok) {
    plat::Log::write("error from convolution " + std::to_string(static_cast<long>(result)));
    return;
  }
  std::copy(out.begin(), out.end(), target->mutableData());
  target->markDirty();
}

void VXiOS7DownNumber::setNumber(const std::optional<std::string>& text) {
  number_ = text;
  const plat::Size size = frame().size;
  const double scale = plat::Screen::main().scale() == 2.0 ? 2.0 : 1.0;
  plat::GraphicsContext gc(size, scale, /*opaque=*/false);
  if (text) {
    kit::VXCommonClass::getFontWithSize(50);
    const plat::Font font(kit::VXCommonClass::getFontNameWithStyle(0), 50);
    plat::TextLayout layout(*text, font);
    const plat::Size t = layout.size();
    const plat::Point at{(size.width - t.width) / 2, (size.height - t.height) / 2};
    layout.fill(gc, at, plat::Color::black().withAlpha(0.5));
    blurryContext(gc, 0.2f);
    // The glow alone all but vanishes over a light picture: a solid dark
    // edge under the white keeps the numeral readable over any picture.
    gc.setStrokeColor(plat::Color::black());
    gc.setLineWidth(kEdgeWidth);
    gc.setLineJoin(plat::LineJoin::Round);
    gc.beginPath();
    layout.addToPath(gc, at);
    gc.strokePath();
    layout.fill(gc, at, plat::Color::white());
  }
  setImage(gc.makeImage());
}

void VXiOS7DownNumber::showPulse() {
  number_.reset();
  const plat::Size size = frame().size;
  const double scale = plat::Screen::main().scale() == 2.0 ? 2.0 : 1.0;
  plat::GraphicsContext gc(size, scale, /*opaque=*/false);
  // A white ring on the same dark edge as the numerals, inside the bounds
  // so it grows with the view.
  const double inset = kEdgeWidth;
  const plat::Rect ring(inset, inset, size.width - 2 * inset, size.height - 2 * inset);
  for (const auto& [colour, width] :
       {std::pair{plat::Color::black(), kEdgeWidth + 3}, std::pair{plat::Color::white(), 3.0}}) {
    gc.setStrokeColor(colour);
    gc.setLineWidth(width);
    gc.beginPath();
    gc.addEllipseInRect(ring);
    gc.strokePath();
  }
  setImage(gc.makeImage());
}

}  // namespace camera
