#pragma once
// What a carousel asks of whoever fills it. The first two are required; the
// others answer "not implemented" (nothing) unless overridden.

#include <memory>
#include <optional>

namespace plat {
class View;
}

namespace kit {

class Carousel;

class CarouselDataSource {
 public:
  virtual ~CarouselDataSource() = default;

  virtual int numberOfItemsInCarousel(Carousel& carousel) = 0;
  // The view of an item; null gives an empty view.
  virtual std::shared_ptr<plat::View> viewForItemAtIndex(Carousel& carousel, int index) = 0;

  virtual std::optional<int> numberOfPlaceholdersInCarousel(Carousel& carousel) {
    (void)carousel;
    return std::nullopt;
  }
  // Asked whenever a placeholder slot is loaded.
  virtual std::shared_ptr<plat::View> placeholderViewAtIndex(Carousel& carousel, int index) {
    (void)carousel;
    (void)index;
    return nullptr;
  }
  virtual std::optional<int> numberOfVisibleItemsInCarousel(Carousel& carousel) {
    (void)carousel;
    return std::nullopt;
  }
};

}  // namespace kit
