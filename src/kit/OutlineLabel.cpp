// The label composes its whole drawing in one off-screen bitmap at the
// backing's scale: an optional alpha mask of the glyphs, the fill (plain or
// gradient clipped to the mask), the outline, an optional shadow of all of
// it, then hands the bitmap to the layer once. Snapshots and the mask are
// copies of that bitmap made and dropped within the same draw.

#include "kit/OutlineLabel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextLayout.h"

namespace kit {

OutlineLabel::OutlineLabel(const plat::Rect& frame) : plat::Label(frame) {
  setBackgroundColor(plat::Color::clear());
}

void OutlineLabel::setGradientColors(const std::vector<plat::Color>& colors) {
  if (colors == gradientColors_) return;
  gradientColors_ = colors;
  setNeedsDisplay();
}

std::optional<plat::Color> OutlineLabel::gradientStartColor() const {
  if (gradientColors_.empty()) return std::nullopt;
  return gradientColors_.front();
}

std::optional<plat::Color> OutlineLabel::gradientEndColor() const {
  if (gradientColors_.empty()) return std::nullopt;
  return gradientColors_.back();
}

void OutlineLabel::setGradientStartColor(std::optional<plat::Color> color) {
  if (!color) {
    setGradientColors({});
  } else if (gradientColors_.size() >= 2) {
    if (gradientColors_.front() == *color) return;
    auto colors = gradientColors_;
    colors.front() = *color;
    setGradientColors(colors);
  } else {
    setGradientColors({*color, *color});
  }
}

void OutlineLabel::setGradientEndColor(std::optional<plat::Color> color) {
  if (!color) {
    setGradientColors({});
  } else if (gradientColors_.size() >= 2) {
    if (gradientColors_.back() == *color) return;
    auto colors = gradientColors_;
    colors.back() = *color;
    setGradientColors(colors);
  } else {
    setGradientColors({*color, *color});
  }
}

void OutlineLabel::setTextInsets(const TextInsets& insets) {
  if (insets == textInsets_) return;
  textInsets_ = insets;
  setNeedsDisplay();
}

double OutlineLabel::strokeSizeDependentOnStrokePosition() const {
  return strokePosition_ == OutlineStrokeCentered ? strokeSize_ : strokeSize_ * 2;
}

uint8_t OutlineLabel::CTTextAlignmentFromNSTextAlignment(int alignment) {
  switch (alignment) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    case 4: return 4;
    default: return 0;
  }
}

plat::Rect OutlineLabel::contentRectFromBounds(const plat::Rect& bounds, const TextInsets& insets) {
  return plat::Rect(insets.left, insets.top, bounds.width() - insets.left - insets.right,
                    bounds.height() - insets.top - insets.bottom);
}

plat::Size OutlineLabel::suggestedTextSize(const plat::Rect& content) const {
  plat::Size size = plat::TextLayout::measure(text(), font(), content.size, lineBreakMode());
  if (size.width == 0 && size.height == 0) {
    size = plat::TextLayout::measure(text(), font(), plat::Size{FLT_MAX, FLT_MAX}, lineBreakMode());
  }
  return size;
}

plat::Rect OutlineLabel::textRectFromContentRect(const plat::Rect& content, plat::Size suggested) const {
  double x = content.minX();
  if (textAlignment() == plat::TextAlignment::Right) {
    x = content.minX() + content.width() - suggested.width;
  } else if (textAlignment() == plat::TextAlignment::Center) {
    x = content.minX() + (content.width() - suggested.width) * 0.5;
  }
  x = std::floor(x);
  double y;
  switch (contentMode()) {
    case plat::ContentMode::Top:
    case plat::ContentMode::TopLeft:
    case plat::ContentMode::TopRight:
      y = std::floor(content.minY() + content.height() - suggested.height);
      break;
    case plat::ContentMode::Bottom:
    case plat::ContentMode::BottomLeft:
    case plat::ContentMode::BottomRight:
      y = std::floor(content.minY());
      break;
    default:
      y = std::floor(content.minY() + std::floor((content.height() - suggested.height) * 0.5));
      break;
  }
  return plat::Rect(x, y, suggested.width, suggested.height);
}

void OutlineLabel::draw(plat::GraphicsContext& gc, const plat::Rect& rect) {
  if (!hasText() || text().empty()) return;

  const bool shadow = shadowColor() && !(*shadowColor() == plat::Color::clear()) &&
                      (shadowBlur_ > 0 || shadowOffset().width != 0 || shadowOffset().height != 0);
  const bool stroke = strokeSize_ > 0 && !(strokeColor_ && *strokeColor_ == plat::Color::clear());
  const bool gradient = gradientColors_.size() >= 2;
  const bool needsMask = gradient || (stroke && strokePosition_ == OutlineStrokeInside);

  // The text rectangle is worked out with the y axis up (as the layout
  // engine it was designed for had it) and turned into our y-down space.
  const plat::Rect content = contentRectFromBounds(bounds(), textInsets_);
  const plat::Rect textRect = textRectFromContentRect(content, suggestedTextSize(content));
  const plat::Rect r(0, 0, rect.width(), rect.height());
  const plat::Point origin{textRect.x(), r.height() - textRect.y() - textRect.height()};
  // A hair of extra width so that the layout wraps exactly where it was measured.
  plat::TextLayout layout(text(), font(), textRect.width() + 1.0 / 64, textAlignment(), lineBreakMode());
  // The measured rectangle holds whole lines; a wrapped text that does not
  // fit shows only those, never a cut part of the next one.
  if (layout.lineCount() > 1) {
    double line = layout.size().height / layout.lineCount();
    layout.setDrawnLines(std::max(1, static_cast<int>(std::floor(textRect.height() / line + 1e-6))));
  }

  const double scale = gc.target() ? gc.target()->scale() : 1.0;
  plat::GraphicsContext ctx(r.size, scale);

  std::shared_ptr<plat::Image> mask;
  if (needsMask) {
    ctx.save();
    layout.fill(ctx, origin, plat::Color::white());
    mask = ctx.makeImage();
    ctx.clearRect(r);
    ctx.restore();
  }

  ctx.save();
  if (!gradient) {
    layout.fill(ctx, origin, textColor());
  } else {
    ctx.clipToMask(r, *mask);
    std::vector<plat::GradientStop> stops;
    for (size_t i = 0; i < gradientColors_.size(); ++i) {
      stops.push_back({static_cast<double>(i) / (gradientColors_.size() - 1), gradientColors_[i]});
    }
    // The axis is placed with the text rectangle's y-up coordinates in the
    // y-down space, as the original composition did.
    const plat::Point start{textRect.x() + gradientStartPoint_.x * textRect.width(),
                            textRect.y() + gradientStartPoint_.y * textRect.height()};
    const plat::Point end{textRect.x() + gradientEndPoint_.x * textRect.width(),
                          textRect.y() + gradientEndPoint_.y * textRect.height()};
    ctx.drawLinearGradient(stops, start, end,
                           plat::kGradientDrawsBeforeStartLocation | plat::kGradientDrawsAfterEndLocation);
  }
  ctx.restore();

  // With an outside outline the fill is laid back over the outline 0.85 ×
  // strokeSize higher, and the whole picture goes 0.85 × strokeSize lower
  // into the view: the fill stays where it was laid out, the outline drops.
  plat::Rect drawRect = r;
  if (stroke) {
    ctx.save();
    std::shared_ptr<plat::Image> fillSnapshot;
    if (strokePosition_ == OutlineStrokeOutside) fillSnapshot = ctx.makeImage();
    if (strokePosition_ == OutlineStrokeInside) ctx.clipToMask(r, *mask);
    ctx.setLineWidth(strokeSizeDependentOnStrokePosition());
    ctx.setStrokeColor(strokeColor_.value_or(plat::Color::black()));
    ctx.beginPath();
    layout.addToPath(ctx, origin);
    ctx.strokePath();
    if (strokePosition_ == OutlineStrokeOutside) {
      drawRect = r.offsetBy(0, 0.85 * strokeSize_);
      ctx.drawImage(r.offsetBy(0, -0.85 * strokeSize_), *fillSnapshot);
    }
    ctx.restore();
  }
  // Inside the bitmap the moved rectangle lies the other way (y up there).
  const plat::Rect innerRect(drawRect.x(), -drawRect.y(), drawRect.width(), drawRect.height());

  if (shadow) {
    ctx.save();
    auto snapshot = ctx.makeImage();
    ctx.clearRect(r);
    ctx.setShadow(shadowOffset(), shadowBlur_, *shadowColor());
    ctx.drawImage(innerRect, *snapshot);
    ctx.restore();
  }

  auto composed = ctx.makeImage();
  gc.drawImage(drawRect.offsetBy(rect.x(), rect.y()), *composed);
}

}  // namespace kit
