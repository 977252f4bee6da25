#include "camera/VXiOS7DownNumber.h"

#include <vector>

#include "kit/VXCommonClass.h"
#include "platform/core/Log.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TentBlur.h"
#include "platform/gfx/TextLayout.h"
#include "platform/ui/Screen.h"

namespace camera {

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
    layout.fill(gc, at, plat::Color::white());
  }
  setImage(gc.makeImage());
}

}  // namespace camera
