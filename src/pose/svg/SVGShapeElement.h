#pragma once
// The base of the drawable outlines (rect, circle, ellipse, line, polyline,
// polygon, path): fill, stroke and opacity, and the outline itself in
// document coordinates. Attributes the shape leaves unset come from its
// direct parent group.

#include <memory>
#include <optional>

#include "platform/gfx/Color.h"
#include "pose/svg/SVGColor.h"
#include "pose/svg/SVGElement.h"
#include "pose/svg/SVGPath.h"

namespace pose::svg {

class SVGPattern;

class SVGShapeElement : public SVGElement {
 public:
  enum FillType : int { kFillNone = 0, kFillSolid = 1, kFillGradient = 2 };

  using SVGElement::SVGElement;

  void parseAttributes(const xml::XmlAttributes& attributes) override;
  bool isLayered() const override { return true; }

  // Replaces the outline with a copy of `path` (null leaves none).
  void loadPath(const SVGPath* path);
  const SVGPath& path() const { return path_; }

  SVGColor fillColor() const { return fillColor_; }
  // Also makes the fill solid.
  void setFillColor(SVGColor c);
  int fillType() const { return fillType_; }
  void setFillType(int t) { fillType_ = t; }
  const std::string& fillId() const { return fillId_; }
  const std::string& styleClass() const { return styleClass_; }
  float opacity() const { return opacity_; }
  void setOpacity(float o) { opacity_ = o; }
  float strokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(float w) { strokeWidth_ = w; }
  SVGColor strokeColor() const { return strokeColor_; }
  // Does not rebuild the display stroke colour.
  void setStrokeColor(SVGColor c) { strokeColor_ = c; }
  const std::shared_ptr<SVGPattern>& fillPattern() const { return fillPattern_; }
  void setFillPattern(std::shared_ptr<SVGPattern> p) { fillPattern_ = std::move(p); }
  // Display colours, made when the attributes are read.
  const std::optional<plat::Color>& fillCG() const { return fillCG_; }
  const std::optional<plat::Color>& strokeCG() const { return strokeCG_; }

 protected:
  static float floatAttribute(const xml::XmlAttributes& a, const char* name, float fallback = 0);

 private:
  SVGPath path_;
  SVGColor fillColor_{0, 0, 0, 255};
  int fillType_ = kFillSolid;
  std::optional<plat::Color> fillCG_;
  std::string fillId_;
  std::string styleClass_;
  std::optional<plat::Color> strokeCG_;
  float opacity_ = 1;
  float strokeWidth_ = 0;
  SVGColor strokeColor_{0, 0, 0, 0};
  std::shared_ptr<SVGPattern> fillPattern_;
};

}  // namespace pose::svg
