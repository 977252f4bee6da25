#pragma once
// The text view of the whole interface: a label that draws its text itself
// so that it can carry an outline (outside, on or inside the glyph edges), a
// linear gradient fill, a blurred shadow and insets. With an outside outline
// the outline shows 0.85 × strokeSize lower than the fill: the house's
// dropped-outline look.
//
// Only `setGradientColors` and `setTextInsets` redraw by themselves; set the
// other properties before the label is first drawn (or call setNeedsDisplay).
// Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Label.h"

namespace plat {
class TextLayout;
}

namespace kit {

// Space kept free inside a label's bounds.
struct TextInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const TextInsets&) const = default;
};

enum OutlineStrokePosition : int { OutlineStrokeOutside = 0, OutlineStrokeCentered = 1, OutlineStrokeInside = 2 };

class OutlineLabel : public plat::Label {
 public:
  explicit OutlineLabel(const plat::Rect& frame = plat::Rect());

  double shadowBlur() const { return shadowBlur_; }
  void setShadowBlur(double b) { shadowBlur_ = b; }
  double strokeSize() const { return strokeSize_; }
  void setStrokeSize(double s) { strokeSize_ = s; }
  // Nothing means "no colour set" (drawn black, as a context's default).
  const std::optional<plat::Color>& strokeColor() const { return strokeColor_; }
  void setStrokeColor(std::optional<plat::Color> c) { strokeColor_ = std::move(c); }
  int strokePosition() const { return strokePosition_; }
  void setStrokePosition(int p) { strokePosition_ = p; }
  const std::vector<plat::Color>& gradientColors() const { return gradientColors_; }
  void setGradientColors(const std::vector<plat::Color>& colors);
  std::optional<plat::Color> gradientStartColor() const;
  void setGradientStartColor(std::optional<plat::Color> color);
  std::optional<plat::Color> gradientEndColor() const;
  void setGradientEndColor(std::optional<plat::Color> color);
  plat::Point gradientStartPoint() const { return gradientStartPoint_; }
  void setGradientStartPoint(plat::Point p) { gradientStartPoint_ = p; }
  plat::Point gradientEndPoint() const { return gradientEndPoint_; }
  void setGradientEndPoint(plat::Point p) { gradientEndPoint_ = p; }
  const TextInsets& textInsets() const { return textInsets_; }
  void setTextInsets(const TextInsets& insets);

  void draw(plat::GraphicsContext& gc, const plat::Rect& rect) override;

  // The line width handed to the drawing: strokeSize centred, twice that
  // outside or inside (half the line hides under the fill or the mask).
  double strokeSizeDependentOnStrokePosition() const;
  // Bounds less the insets; the bounds' origin is not added.
  static plat::Rect contentRectFromBounds(const plat::Rect& bounds, const TextInsets& insets);
  // Where the text goes in the content rectangle, in a space whose y axis
  // points up, for text of the given suggested size.
  plat::Rect textRectFromContentRect(const plat::Rect& content, plat::Size suggested) const;
  // The suggested size of the text within `content` (unconstrained when the
  // constrained answer is empty).
  plat::Size suggestedTextSize(const plat::Rect& content) const;
  static uint8_t CTTextAlignmentFromNSTextAlignment(int alignment);

 private:
  double shadowBlur_ = 0;
  double strokeSize_ = 0;
  std::optional<plat::Color> strokeColor_;
  int strokePosition_ = OutlineStrokeOutside;
  std::vector<plat::Color> gradientColors_;
  plat::Point gradientStartPoint_{0.5, 0.2};
  plat::Point gradientEndPoint_{0.5, 0.8};
  TextInsets textInsets_;
};

}  // namespace kit
