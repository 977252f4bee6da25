#pragma once
// A line of black, left-aligned text in a named font.

#include <string>

#include "platform/ui/Layer.h"

namespace pose::svg {

class SVGTextLayer : public plat::Layer {
 public:
  SVGTextLayer();
  void setText(std::string text, std::string fontName, double fontSize);
  const std::string& text() const { return text_; }
  // The size the text takes; zero without text.
  plat::Size textSize() const;
  void drawInContext(plat::GraphicsContext& gc) override;

 private:
  std::string text_, fontName_;
  double fontSize_ = 0;
};

}  // namespace pose::svg
