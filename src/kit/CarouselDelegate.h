#pragma once
// What a carousel tells (and may ask) its delegate. Every method is optional:
// the defaults do nothing, and the questions answer nothing so that the
// carousel uses its own value.

#include <optional>

#include "platform/gfx/Transform3D.h"

namespace plat {
class View;
}

namespace kit {

class Carousel;

class CarouselDelegate {
 public:
  virtual ~CarouselDelegate() = default;

  virtual void carouselWillBeginScrollingAnimation(Carousel&) {}
  virtual void carouselDidEndScrollingAnimation(Carousel&) {}
  virtual void carouselDidScroll(Carousel&) {}
  virtual void carouselCurrentItemIndexUpdated(Carousel&) {}
  virtual void carouselWillBeginDragging(Carousel&) {}
  virtual void carouselDidEndDragging(Carousel&, bool willDecelerate) { (void)willDecelerate; }
  virtual void carouselWillBeginDecelerating(Carousel&) {}
  virtual void carouselDidEndDecelerating(Carousel&) {}
  virtual std::optional<double> carouselItemWidth(Carousel&) { return std::nullopt; }
  virtual std::optional<double> carouselOffsetMultiplier(Carousel&) { return std::nullopt; }
  virtual std::optional<bool> carouselShouldWrap(Carousel&) { return std::nullopt; }
  // The transform of an item of the custom type at `offset` item widths from
  // the centre; the all-zero matrix unless overridden.
  virtual plat::Transform3D transformForItemView(Carousel&, plat::View& view, double offset) {
    (void)view;
    (void)offset;
    return plat::Transform3D::zero();
  }
  virtual std::optional<bool> shouldSelectItemAtIndex(Carousel&, int index) {
    (void)index;
    return std::nullopt;
  }
  virtual void didSelectItemAtIndex(Carousel&, int index) { (void)index; }
};

}  // namespace kit
