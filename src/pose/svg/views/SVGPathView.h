#pragma once
// A view for one path element that reports which paths a touch lands in.

#include <functional>
#include <memory>

#include "pose/svg/views/SVGView.h"

namespace pose::svg {

class SVGPathElement;
class SVGPathView;

class SVGPathViewDelegate {
 public:
  virtual ~SVGPathViewDelegate() = default;
  virtual void pathView(SVGPathView& view, SVGPathElement& path, const plat::Touch& touch) {
    (void)view;
    (void)path;
    (void)touch;
  }
};

class SVGPathView : public SVGView {
 public:
  // A copy of `element` (its path moved toward the origin when asked) as the
  // only child of a document the size of the path's box.
  SVGPathView(const SVGPathElement& element, bool translateTowardOrigin);

  const std::shared_ptr<SVGPathElement>& pathElement() const { return pathElement_; }
  SVGPathViewDelegate* delegate() const { return delegate_; }
  // Not owned.
  void setDelegate(SVGPathViewDelegate* d) { delegate_ = d; }

  void touchesEnded(const plat::TouchSet& touches, const plat::Event& event) override;
  void handleElement(SVGPathElement& element, const plat::Touch& touch);
  std::shared_ptr<plat::Layer> pathElementLayer();
  void enumerateChildLayersUsingBlock(const std::function<void(plat::Layer&)>& block);
  static void enumerateChildLayersUsingBlock(const std::function<void(plat::Layer&)>& block, plat::Layer& parent);

 private:
  std::shared_ptr<SVGPathElement> pathElement_;
  SVGPathViewDelegate* delegate_ = nullptr;
};

}  // namespace pose::svg
