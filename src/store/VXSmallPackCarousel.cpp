/*
 * Drives the small-box carousel shown while a pack is open. Item views are built from catalogue
 * entries: each is sized to the open-box picture, with the closed picture fitted inside at the
 * small size. When the centred item changes, changeIndex refreshes title and status, puts the
 * previous box back to its closed picture, opens the new one and asks the owner screen for its
 * cards. perPackIndex_ remembers which box is open. moveToBigBoxAnimation zooms the centred box
 * and its neighbours, and animationDidStop hands over to the big row once the centred box's move
 * animation ends.
 */
#include "store/VXSmallPackCarousel.h"

#include "kit/VXBundleImage.h"
#include "platform/ui/Layer.h"
#include "store/VXBoxAnimations.h"
#include "store/VXImageView.h"
#include "store/VXPackCarouselOwner.h"
#include "store/VXPictureSize.h"
#include "store/VXSmallBoxView.h"
#include "store/catalog/VXStoreInstance.h"
#include "store/catalog/VXStoreObject.h"

namespace store {

std::shared_ptr<VXSmallPackCarousel> VXSmallPackCarousel::create(const plat::Rect& frame, std::weak_ptr<VXPackCarouselOwner> owner) {
  auto carousel = std::make_shared<VXSmallPackCarousel>(frame);
  carousel->setOwner(std::move(owner));
  adopt(carousel);
  return carousel;
}

VXSmallPackCarousel::VXSmallPackCarousel(const plat::Rect& frame) : VXPackCarousel(frame) {}

std::shared_ptr<plat::View> VXSmallPackCarousel::viewForItemAtIndex(kit::Carousel&, int index) {
  auto entry = VXStoreInstance::sharedInstance()->getStoreObjectIndex(index);
  // An index with no catalogue entry still gets a view, an empty zero-sized one, which boxAt later
  // rejects through its cast.
  if (!entry) return std::make_shared<plat::View>(plat::Rect());
  const auto& small = entry->smallbox();
  // The item is as big as the open-box picture, so the open picture made later over its bounds
  // fills it. setSmallBoxSize then fits the closed picture inside at the small-box size.
  auto view = std::make_shared<VXSmallBoxView>(plat::Rect({0, 0}, shownPictureSize(entry->openbox())));
  auto& picture = *view->packImageView();
  picture.setDefaultImage(kit::VXBundleImage::named("store_box_loading.png"));
  picture.setUrlPath(small.imageUrl().value_or(""));
  view->setSmallBoxSize(shownPictureSize(small));
  view->setPackName(entry->name());
  view->layer().setAnchorPoint({0.5, 0.5});
  return view;
}

std::shared_ptr<VXSmallBoxView> VXSmallPackCarousel::boxAt(long index) const {
  // Out-of-range indices, including the starting perPackIndex_ of -1, give null. The cast also
  // gives null for an item that is not a small box.
  if (index < 0 || index >= numberOfItems()) return nullptr;
  return std::dynamic_pointer_cast<VXSmallBoxView>(itemViewAtIndex(static_cast<int>(index)));
}

void VXSmallPackCarousel::changeIndex() {
  // Repeated callbacks for the already-open item do nothing. openCurPack runs before perPackIndex_
  // is updated, so it can still find and close the previous box.
  if (!getStoreObject() || currentItemIndex() == perPackIndex_) return;
  changeProductTitle();
  changeProductStatus();
  openCurPack();
  showPackImageList();
  perPackIndex_ = currentItemIndex();
}

void VXSmallPackCarousel::showPackImageList() {
  if (!getStoreObject()) return;
  if (auto screen = ownerOnTop()) screen->showPackCards(currentItemIndex());
}

void VXSmallPackCarousel::openCurPack() {
  const long current = currentItemIndex();
  // Example: perPackIndex_ 2 and current 3 put box 2 back to its closed picture and move the index
  // to 3. At -1, no box was open, so nothing is closed.
  if (perPackIndex_ >= 0 && perPackIndex_ != current) {
    if (auto previous = boxAt(perPackIndex_)) showClosedBox(*previous);
    perPackIndex_ = current;
  }
  auto entry = getStoreObject();
  auto box = boxAt(current);
  if (!entry || !box) return;
  // The open-box view is created here the first time this box is opened.
  auto& open = *box->openBoxView();
  open.setUrlPath(entry->openbox().imageUrl().value_or(""));
  open.setHidden(false);
  box->bringSubviewToFront(&open);
  // Open picture in front and closed picture hidden; showClosedBox undoes both.
  box->packImageView()->setHidden(true);
}

void VXSmallPackCarousel::showClosedBox(VXSmallBoxView& box) {
  if (auto& open = box.openBoxViewIfMade()) open->setHidden(true);
  auto& closed = *box.packImageView();
  closed.setHidden(false);
  box.bringSubviewToFront(&closed);
  box.layer().removeAllAnimations();
}

void VXSmallPackCarousel::closeBox() {
  if (auto box = boxAt(currentItemIndex())) showClosedBox(*box);
}

void VXSmallPackCarousel::moveToBigBoxAnimation(double dy) {
  // The box is closed first, so the closed picture is the one that grows.
  closeBox();
  auto entry = getStoreObject();
  auto box = boxAt(currentItemIndex());
  const double small = entry ? shownPictureSize(entry->smallbox()).width : 0;
  // A zero small width would divide by zero in the scale below, so the big row is asked for
  // straight away.
  if (!entry || !box || small <= 0) {
    // Nothing to grow: the big row comes back at once.
    if (auto screen = ownerOnTop()) screen->switchPacklist(currentPackIndex());
    return;
  }
  // Example: small width 120 and big width 240 give a scale of 2.
  const double scale = shownPictureSize(entry->bigbox()).width / small;
  auto& picture = *box->packImageView();
  // The lift adds the picture centre's offset below the box centre to dy, so every zoom target
  // rises by the same amount. Neighbours also slide out by 80 points to either side.
  const double drop = dy + (picture.center().y - box->center().y);
  auto delegate = weakAnimationDelegate();
  auto grow = [&](const std::shared_ptr<plat::View>& view, double dx) {
    auto* item = dynamic_cast<VXSmallBoxView*>(view.get());
    if (!item) return;
    auto& image = *item->packImageView();
    plat::Point c = image.center();
    VXBoxAnimations::addZoom(image.layer(), c, {c.x + dx, c.y - drop}, scale, VXBoxAnimations::kGrowDuration, false,
                             delegate);
  };
  grow(box, 0);
  grow(neighbourView(-1), -kNeighbourShift);
  grow(neighbourView(1), kNeighbourShift);
}

void VXSmallPackCarousel::animationDidStop(plat::Animation& animation, bool finished) {
  auto box = boxAt(currentItemIndex());
  if (!finished || !box) return;
  auto& picture = *box->packImageView();
  // Only the stop of the animation held under the move key on the centred picture ends the switch.
  // Stops from the neighbours' zooms or any other animation are ignored.
  if (picture.layer().animationForKey(VXBoxAnimations::kMoveBigBoxKey).get() != &animation) return;
  picture.layer().removeAllAnimations();
  for (int step : {-1, 1})
    if (auto* item = dynamic_cast<VXSmallBoxView*>(neighbourView(step).get())) item->packImageView()->layer().removeAllAnimations();
  if (auto screen = ownerOnTop()) screen->switchPacklist(currentItemIndex());
}

void VXSmallPackCarousel::didSelectItemAtIndex(kit::Carousel&, int index) {
  // A tap counts only when the row is not scrolling, lands on the centred item and that item has a
  // catalogue entry.
  if (isScrollingBoxes() || index != currentItemIndex() || !getStoreObject()) return;
  if (auto screen = ownerOnTop()) screen->switchToBigPackList(index);
}

}  // namespace store
