#pragma once
// An element of the small path renderer: it knows the output scale and the
// object that receives the root's size, and applies the attributes of the
// tags the parser hands it.

#include "platform/gfx/Geometry.h"
#include "pose/xml/XmlPushParser.h"

namespace plat {
class GraphicsContext;
}

namespace pose {

// Receives the root's size and viewBox (VXSimpleSVG).
class VXSVGParseDelegate {
 public:
  virtual ~VXSVGParseDelegate() = default;
  virtual void setViewWidth(float width) = 0;
  virtual void setViewHeight(float height) = 0;
  virtual void setViewBoxFrame(const plat::Rect& frame) = 0;
};

class VXSVGElement {
 public:
  explicit VXSVGElement(float scale) : outputScale_(scale) {}
  virtual ~VXSVGElement() = default;
  // `context` is where a drawing pass draws; null in the header pass.
  virtual void parseAttributes(const xml::XmlAttributes& attributes, plat::GraphicsContext* context) {
    (void)attributes;
    (void)context;
  }
  float outputScale() const { return outputScale_; }
  VXSVGParseDelegate* delegate() const { return delegate_; }
  void setDelegate(VXSVGParseDelegate* d) { delegate_ = d; }

 private:
  float outputScale_;
  VXSVGParseDelegate* delegate_ = nullptr;
};

}  // namespace pose
