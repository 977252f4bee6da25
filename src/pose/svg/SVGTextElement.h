#pragma once
// "text" content with a font and a position. The parser does not make it;
// a nil family and a zero size are accepted.

#include "pose/svg/SVGElement.h"

namespace pose::svg {

class SVGTextElement : public SVGElement {
 public:
  using SVGElement::SVGElement;
  void parseAttributes(const xml::XmlAttributes& attributes) override;
  bool shouldStoreContent() const override { return true; }
  bool isLayered() const override { return true; }

  const std::string& fontFamily() const { return fontFamily_; }
  void setFontFamily(std::string f) { fontFamily_ = std::move(f); }
  float x() const { return x_; }
  float y() const { return y_; }
  float fontSize() const { return fontSize_; }
  void setFontSize(float s) { fontSize_ = s; }

 private:
  std::string fontFamily_;
  float x_ = 0, y_ = 0, fontSize_ = 0;
};

}  // namespace pose::svg
