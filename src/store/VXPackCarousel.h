#pragma once
// What the store's two pack carousels share: they list the catalogue's
// entries, are their own data source and delegate, keep their owner's (the
// store screen's) title and action button in step with the centred entry,
// and treat taps
// alike (a tap while the row moves only stops it on the tapped box; a tap on
// the centred box acts on it). Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "kit/Carousel.h"
#include "platform/ui/Animation.h"

namespace store {

class VXPackCarouselOwner;
class VXStoreObject;

class VXPackCarousel : public kit::Carousel,
                       public kit::CarouselDataSource,
                       public kit::CarouselDelegate,
                       public plat::AnimationDelegate {
 public:
  explicit VXPackCarousel(const plat::Rect& frame);
  ~VXPackCarousel() override;

  // The entry of the centred box; null for an empty catalogue.
  std::shared_ptr<VXStoreObject> getStoreObject() const;
  // The centred entry's catalogue index, or -1 when there is none.
  long currentPackIndex() const;
  void changeProductTitle();
  void changeProductStatus();
  // Detaches every loaded box from its running picture loads.
  void cancelImageLoading();
  // Keeps the screen in step with the centred entry.
  virtual void changeIndex() = 0;
  bool isScrollingBoxes() const { return isScrolling_; }
  // The store screen the carousel reports to; held weakly.
  void setOwner(std::weak_ptr<VXPackCarouselOwner> owner) { owner_ = std::move(owner); }

  int numberOfItemsInCarousel(kit::Carousel&) override;
  std::optional<int> numberOfVisibleItemsInCarousel(kit::Carousel& c) override { return numberOfItemsInCarousel(c); }
  std::optional<int> numberOfPlaceholdersInCarousel(kit::Carousel&) override { return 0; }
  std::optional<bool> carouselShouldWrap(kit::Carousel&) override { return false; }
  void carouselWillBeginDragging(kit::Carousel&) override { isScrolling_ = true; }
  void carouselWillBeginDecelerating(kit::Carousel&) override { isScrolling_ = true; }
  void carouselWillBeginScrollingAnimation(kit::Carousel&) override { isScrolling_ = true; }
  void carouselDidEndScrollingAnimation(kit::Carousel&) override;
  void didTap(plat::GestureRecognizer& recognizer) override;

 protected:
  // Makes `self` its own data source and delegate; the carousel must be
  // owned before that, since filling it may start its frame timer.
  static void adopt(const std::shared_ptr<VXPackCarousel>& self);
  std::weak_ptr<plat::AnimationDelegate> weakAnimationDelegate();
  // The item views left and right of the centred one (null at the ends).
  std::shared_ptr<plat::View> neighbourView(int step) const;
  // The owner while it is the top screen, else null.
  std::shared_ptr<VXPackCarouselOwner> ownerOnTop() const;

 private:
  std::weak_ptr<VXPackCarouselOwner> owner_;
  bool isScrolling_ = false;
};

}  // namespace store
