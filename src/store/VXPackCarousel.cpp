/*
 * Implements the behaviour both carousels share. The item count comes from the store singleton's
 * list, and the centred item's index picks the catalogue entry. Title and status updates go to the
 * owner only while it is the top screen. Scroll callbacks set a scrolling flag that a finished
 * scroll or a tap clears, and both of those run the subclass's changeIndex.
 */
#include "store/VXPackCarousel.h"

#include "store/VXImageView.h"
#include "store/VXPackCarouselOwner.h"
#include "store/VXSmallBoxView.h"
#include "store/catalog/VXStoreInstance.h"
#include "store/catalog/VXStoreObject.h"

namespace store {

VXPackCarousel::VXPackCarousel(const plat::Rect& frame) : kit::Carousel(frame) {
  setBackgroundColor(plat::Color::clear());
}

VXPackCarousel::~VXPackCarousel() {
  // Clears the links that adopt set, since the carousel is its own delegate and data source.
  setDelegate(nullptr);
  setDataSource(nullptr);
}

void VXPackCarousel::adopt(const std::shared_ptr<VXPackCarousel>& self) {
  self->setType(kit::CarouselTypeLinear);
  self->setDelegate(self.get());
  self->setDataSource(self.get());
}

std::shared_ptr<VXPackCarouselOwner> VXPackCarousel::ownerOnTop() const {
  auto owner = owner_.lock();
  return owner && owner->isTopScreen() ? owner : nullptr;
}

std::weak_ptr<plat::AnimationDelegate> VXPackCarousel::weakAnimationDelegate() {
  // The returned pointer shares ownership with the carousel, so an animation that holds it weakly
  // does not keep the carousel alive.
  auto self = std::dynamic_pointer_cast<VXPackCarousel>(shared_from_this());
  return std::static_pointer_cast<plat::AnimationDelegate>(self);
}

int VXPackCarousel::numberOfItemsInCarousel(kit::Carousel&) {
  return static_cast<int>(VXStoreInstance::sharedInstance()->storeList().size());
}

// Example: with 3 entries and item 1 centred this gives 1; when no entry is found, as with an
// empty catalogue, it gives -1.
long VXPackCarousel::currentPackIndex() const { return getStoreObject() ? currentItemIndex() : -1; }

std::shared_ptr<VXStoreObject> VXPackCarousel::getStoreObject() const {
  if (numberOfItems() == 0) return nullptr;
  return VXStoreInstance::sharedInstance()->getStoreObjectIndex(currentItemIndex());
}

void VXPackCarousel::changeProductTitle() {
  auto screen = ownerOnTop();
  if (!screen) return;
  auto entry = getStoreObject();
  // A missing entry, or an entry without a name, blanks the title.
  screen->changeTitle(entry ? entry->name().value_or("") : "");
}

void VXPackCarousel::changeProductStatus() {
  auto screen = ownerOnTop();
  if (!screen) return;
  auto entry = getStoreObject();
  screen->changePurchaseStatus(entry ? entry->getItemStatus() : std::nullopt, currentPackIndex());
}

void VXPackCarousel::cancelImageLoading() {
  for (const auto& view : getSubViews()) {
    auto* box = dynamic_cast<VXPackBoxView*>(view.get());
    if (!box) continue;
    box->packImageView()->stopLoading();
    if (auto* small = dynamic_cast<VXSmallBoxView*>(box))
      if (auto& open = small->openBoxViewIfMade()) open->stopLoading();
  }
}

void VXPackCarousel::carouselDidEndScrollingAnimation(kit::Carousel&) {
  changeIndex();
  isScrolling_ = false;
}

void VXPackCarousel::didTap(plat::GestureRecognizer& recognizer) {
  if (!isScrolling_) {
    kit::Carousel::didTap(recognizer);
    return;
  }
  // A tap while the row is moving stops it on the tapped box and updates the screen only if a box
  // was hit; the flag clears either way.
  if (stopScrollOnTappedItem(recognizer) != kNotFound) changeIndex();
  isScrolling_ = false;
}

std::shared_ptr<plat::View> VXPackCarousel::neighbourView(int step) const {
  int index = currentItemIndex() + step;
  if (index < 0 || index >= numberOfItems()) return nullptr;
  return itemViewAtIndex(index);
}

}  // namespace store
