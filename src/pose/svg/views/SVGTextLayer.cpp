/*
 * Draws a single string in black at the layer's top-left corner, measured and filled through a
 * text layout built from the stored font name and size.
 */
#include "pose/svg/views/SVGTextLayer.h"

#include "platform/gfx/Font.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/TextLayout.h"

namespace pose::svg {

namespace {
// A missing family or size falls back to the system font at its default size.
plat::Font fontFor(const std::string& name, double size) {
  // A size of zero or below counts as missing.
  return plat::Font(name.empty() ? "Helvetica" : name, size > 0 ? size : 17);
}
}  // namespace

SVGTextLayer::SVGTextLayer() { setDrawsContent(true); }

void SVGTextLayer::setText(std::string text, std::string fontName, double fontSize) {
  text_ = std::move(text);
  fontName_ = std::move(fontName);
  fontSize_ = fontSize;
  // Every change of text or font redraws the layer.
  setNeedsDisplay();
}

plat::Size SVGTextLayer::textSize() const {
  // Empty text builds no layout and measures as zero.
  if (text_.empty()) return {};
  return plat::TextLayout(text_, fontFor(fontName_, fontSize_)).size();
}

void SVGTextLayer::drawInContext(plat::GraphicsContext& gc) {
  if (text_.empty()) return;
  plat::TextLayout(text_, fontFor(fontName_, fontSize_)).fill(gc, {0, 0}, plat::Color::black());
}

}  // namespace pose::svg
