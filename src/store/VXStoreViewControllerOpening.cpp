// The store screen's pack opening and closing. Opening: the big boxes
// shrink towards the small row (the big carousel reports the end), then the
// small row and the card carousel show. Closing: the cards fly into the box
// (the card carousel reports the end), the small boxes grow back (the small
// carousel reports the end), then the big row shows again. The index label,
// small row and card carousel are made afresh for every opening.

#include "kit/OutlineLabel.h"
#include "kit/VXCommonClass.h"
#include "kit/VXZoomButton.h"
#include "platform/ui/Label.h"
#include "store/VXBigPackCarousel.h"
#include "store/VXSmallPackCarousel.h"
#include "store/VXStoreViewController.h"

namespace store {

bool VXStoreViewController::isPackOpen() const { return smallBoxView_ && !smallBoxView_->isHidden(); }

void VXStoreViewController::addFadeInOutAni(plat::View& view) {
  view.setAlpha(0);
  plat::View::animate(kFadeIn, [&view] { view.setAlpha(1); });
}

void VXStoreViewController::switchPacklist(long index) {
  if (isPackOpen()) {
    closePack(index);
    return;
  }
  // Nothing to open (an empty catalogue): an open pack without a box could
  // never be closed again.
  if (!bigBoxView_->getStoreObject()) return;
  auto& root = *view();
  detailLabel().setHidden(true);
  indexLabel().setFrame(plat::Rect(0, 0, 320, tall_ ? 60 : 40));
  indexLabel().setHidden(true);
  const double titleHeight = tall_ ? 50 : 30;
  titleLabel().setFrame(plat::Rect(0, backbt_->frame().minY() - titleHeight, 320, titleHeight));
  titleLabel().setFont(kit::VXCommonClass::getFontWithSize(24));
  titleLabel().setNeedsDisplay();
  // The small row and the cards lie below the back button and the controls
  // made after it, so a box or card as large as the screen covers none of them.
  if (!smallBoxView_) {
    smallBoxView_ = VXSmallPackCarousel::create(plat::Rect(0, titleLabel().frame().minY() - 154, 320, 154), weakOwner());
    root.insertSubviewBelow(smallBoxView_, backbt_.get());
  }
  smallBoxView_->setHidden(true);
  smallBoxView_->scrollToItemAtIndex(bigBoxView_->currentItemIndex(), false);
  if (!cardCarousel_ && cardCarousels_) {
    cardCarousel_ = cardCarousels_(plat::Rect(0, indexLabel().frame().maxY(), 320, 238));
    if (cardCarousel_) root.insertSubviewBelow(cardCarousel_->carouselView(), backbt_.get());
  }
  if (cardCarousel_) cardCarousel_->carouselView()->setHidden(true);
  bigBoxView_->moveToSmallBoxAnimation(smallBoxView_->center().y - bigBoxView_->center().y);
  addFadeInOutAni(titleLabel());
}

void VXStoreViewController::boxChangeToSmallFinishedAnimation() {
  if (!smallBoxView_) return;
  bigBoxView_->setHidden(true);
  smallBoxView_->setHidden(false);
  if (cardCarousel_) cardCarousel_->carouselView()->setHidden(false);
  // The small row was placed without a scroll: its first entry change (open
  // box, title, action and cards) runs here.
  smallBoxView_->changeIndex();
  smallBoxView_->openCurPack();
  indexLabel().setHidden(false);
  addFadeInOutAni(indexLabel());
}

void VXStoreViewController::showPackCards(long index) {
  if (!cardCarousel_ || !smallBoxView_) return;
  auto cards = cardCarousel_->carouselView();
  cardCarousel_->setMoveOffset(smallBoxView_->center().y - cards->center().y);
  cardCarousel_->setPackIndex(index);
}

void VXStoreViewController::switchToBigPackList(long) {
  if (cardCarousel_ && cardCarousel_->cardsFlyToBox()) return;
  // No card to fly (none shown, or none read): close at once.
  flyToBoxFinishedAnimation();
}

void VXStoreViewController::flyToBoxFinishedAnimation() {
  if (cardCarousel_) {
    cardCarousel_->carouselView()->removeFromSuperview();
    cardCarousel_.reset();
  }
  if (smallBoxView_) smallBoxView_->moveToBigBoxAnimation(smallBoxView_->center().y - bigBoxView_->center().y);
}

void VXStoreViewController::closePack(long index) {
  bigBoxView_->setHidden(false);
  titleLabel().setFrame(plat::Rect(0, tall_ ? 60 : 50, 320, 40));
  titleLabel().setFont(kit::VXCommonClass::getFontWithSize(30));
  titleLabel().setNeedsDisplay();
  if (index >= 0) bigBoxView_->switchPackList(index);
  else bigBoxView_->refreshScreen();
  smallBoxView_->removeFromSuperview();
  smallBoxView_.reset();
  if (indexLabel_) {
    indexLabel_->removeFromSuperview();
    indexLabel_.reset();
  }
  if (cardCarousel_) {
    cardCarousel_->carouselView()->removeFromSuperview();
    cardCarousel_.reset();
  }
  detailLabel().setHidden(false);
  addFadeInOutAni(detailLabel());
  addFadeInOutAni(titleLabel());
}

}  // namespace store
