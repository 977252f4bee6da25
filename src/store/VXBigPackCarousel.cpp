/*
 * Drives the big pack row from the catalogue singleton VXStoreInstance. create picks the starting
 * state from the catalogue's status and whether its document is on disk. The data source methods
 * build one box per catalogue entry, and parseStoreXmlFinished swaps the loading text for the
 * items or for the error text. Changes of the centred item refresh the owner screen's title,
 * detail and status. moveToSmallBoxAnimation starts the shrink; when animationDidStop sees it end,
 * it tells the screen to open the pack.
 */
#include "store/VXBigPackCarousel.h"

#include "kit/VXBundleImage.h"
#include "kit/VXCommonClass.h"
#include "kit/VXScreenRouter.h"
#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "store/VXBoxAnimations.h"
#include "store/VXImageView.h"
#include "store/VXPackBoxView.h"
#include "store/VXPackCarouselOwner.h"
#include "store/VXPictureSize.h"
#include "store/VXStoreHomeScreen.h"
#include "store/catalog/VXStoreInstance.h"
#include "store/catalog/VXStoreObject.h"
#include "store/catalog/VXStoreText.h"

namespace store {

std::shared_ptr<VXBigPackCarousel> VXBigPackCarousel::create(const plat::Rect& frame, std::weak_ptr<VXPackCarouselOwner> owner) {
  auto carousel = std::make_shared<VXBigPackCarousel>(frame);
  carousel->setOwner(std::move(owner));
  adopt(carousel);
  auto catalogue = VXStoreInstance::sharedInstance();
  // While a download is running, the loading text waits for parseStoreXmlFinished.
  if (catalogue->isReadyingStoreData()) {
    carousel->loadingLabel();
  } else if (catalogue->isFailedStoreData()) {
    // Entering the store again is the way to try a failed catalogue again.
    if (catalogue->storeList().empty()) carousel->loadingLabel();
    catalogue->downloadStoreXml();
  } else if (plat::fileExists(VXStoreInstance::storeDocumentPath())) {
    if (catalogue->storeList().empty()) carousel->loadingLabel();
  } else {
    // No document yet means this is the first look at the catalogue, so the new mark is cleared
    // before the first download starts.
    carousel->notifyHideNewMark();
    carousel->loadingLabel();
    catalogue->downloadStoreXml();
  }
  return carousel;
}

VXBigPackCarousel::VXBigPackCarousel(const plat::Rect& frame) : VXPackCarousel(frame) {}

VXBigPackCarousel::~VXBigPackCarousel() {
  if (loadingLabel_) loadingLabel_->removeFromSuperview();
  if (errorLabel_) errorLabel_->removeFromSuperview();
}

std::shared_ptr<plat::Label> VXBigPackCarousel::makeLabel(int lines) {
  // Spans x 10 to 310 over the full height, and sits above the items because it is added last.
  auto label = std::make_shared<plat::Label>(plat::Rect(10, 0, 300, frame().height()));
  label->setBackgroundColor(plat::Color::clear());
  label->setFont(kit::VXCommonClass::getFontWithSize(24));
  label->setTextAlignment(plat::TextAlignment::Center);
  label->setTextColor(plat::Color::rgb(18, 53, 91));
  label->setNumberOfLines(lines);
  addSubview(label);
  return label;
}

plat::Label& VXBigPackCarousel::loadingLabel() {
  if (!loadingLabel_) {
    // The waiting text gets ten lines; errorLabel gets twenty, since an error message may be
    // longer.
    loadingLabel_ = makeLabel(10);
    loadingLabel_->setText(storeText("Loading, please wait..."));
  }
  return *loadingLabel_;
}

plat::Label& VXBigPackCarousel::errorLabel() {
  if (!errorLabel_) errorLabel_ = makeLabel(20);
  return *errorLabel_;
}

void VXBigPackCarousel::removeActivity() {
  if (!loadingLabel_) return;
  loadingLabel_->removeFromSuperview();
  loadingLabel_.reset();
}

void VXBigPackCarousel::notifyHideNewMark() {
  VXStoreInstance::markCatalogueSeen();
  if (auto* home = kit::VXScreenRouter::firstScreenInStack<VXStoreHomeScreen>()) home->showStoreNewMark(false);
}

int VXBigPackCarousel::numberOfItemsInCarousel(kit::Carousel& carousel) {
  // A count above zero means the catalogue is shown, so the new mark and the loading text go. With
  // zero items both stay.
  int count = VXPackCarousel::numberOfItemsInCarousel(carousel);
  if (count > 0) {
    notifyHideNewMark();
    removeActivity();
  }
  return count;
}

std::shared_ptr<plat::View> VXBigPackCarousel::viewForItemAtIndex(kit::Carousel&, int index) {
  auto entry = VXStoreInstance::sharedInstance()->getStoreObjectIndex(index);
  // An index beyond the list still needs a view, so an empty view is returned.
  if (!entry) return std::make_shared<plat::View>(plat::Rect());
  const auto& box = entry->bigbox();
  auto view = std::make_shared<VXPackBoxView>(plat::Rect({0, 0}, shownPictureSize(box)));
  auto& picture = *view->packImageView();
  picture.setFrame(view->bounds());
  picture.setDefaultImage(kit::VXBundleImage::named("store_box_loading.png"));
  picture.setUrlPath(box.imageUrl().value_or(""));
  // A centred anchor makes the later shrink scale around the box's middle.
  view->layer().setAnchorPoint({0.5, 0.5});
  return view;
}

void VXBigPackCarousel::parseStoreXmlFinished(const std::optional<std::string>& error) {
  removeActivity();
  plat::logf("readyStoreDataFinished error = %@", error.value_or("(null)"));
  // Only a non-empty error counts; an empty string is handled as success. On error the current
  // items stay under the error text.
  if (error && !error->empty()) {
    errorLabel().setText(*error);
    return;
  }
  if (errorLabel_) {
    errorLabel_->removeFromSuperview();
    errorLabel_.reset();
  }
  // After a reload, the first entry is centred without animation and the screen's texts are set
  // for it directly.
  reloadData();
  scrollToItemAtIndex(0, false);
  refreshScreen();
}

void VXBigPackCarousel::refreshScreen() {
  changeProductTitle();
  changeProductMessage();
  changeProductStatus();
}

void VXBigPackCarousel::changeIndex() {
  refreshScreen();
  shakeBoxAnimation();
}

void VXBigPackCarousel::changeProductMessage() {
  auto screen = ownerOnTop();
  if (!screen) return;
  auto entry = getStoreObject();
  screen->changeDetail(entry ? entry->description().value_or("") : "");
}

void VXBigPackCarousel::shakeBoxAnimation() {
  if (auto* box = dynamic_cast<VXPackBoxView*>(currentItemView().get())) box->shakeBoxAnimation();
}

void VXBigPackCarousel::switchPackList(long index) {
  if (numberOfItems() > 0) {
    if (index == currentItemIndex()) {
      shakeBoxAnimation();
    } else {
      // This is a jump without animation, so changeIndex is called here to update the screen and
      // shake the box.
      scrollToItemAtIndex(static_cast<int>(index), false);
      changeIndex();
    }
  }
  kit::VXCommonClass::playTipSound("bt_music.wav");
}

void VXBigPackCarousel::didSelectItemAtIndex(kit::Carousel&, int index) {
  // Only a tap on the centred box, with an entry and outside a scroll, opens a pack.
  if (isScrollingBoxes() || index != currentItemIndex() || !getStoreObject()) return;
  if (auto screen = ownerOnTop()) screen->switchPacklist(index);
}

void VXBigPackCarousel::moveToSmallBoxAnimation(double dy) {
  auto entry = getStoreObject();
  auto current = currentItemView();
  // Worked example: a big box 200 wide, small 100, open 140 and dy 50 give drop 50 + (140 − 100) /
  // 2 = 70 and scale 0.5. Each box therefore halves in size and moves 70 down.
  const double big = entry ? shownPictureSize(entry->bigbox()).width : 0;
  if (!entry || !current || big <= 0) {
    // Nothing to shrink: the pack opens at once.
    if (auto screen = ownerOnTop()) screen->boxChangeToSmallFinishedAnimation();
    return;
  }
  const double small = shownPictureSize(entry->smallbox()).width;
  const double open = shownPictureSize(entry->openbox()).width;
  const double drop = dy + (open - small) / 2;
  const double scale = small / big;
  // Each zoom reports to this delegate; animationDidStop picks out the centred box's move.
  auto delegate = weakAnimationDelegate();
  auto shrink = [&](const std::shared_ptr<plat::View>& view, double dx) {
    if (!view) return;
    plat::Point c = view->center();
    VXBoxAnimations::addZoom(view->layer(), c, {c.x + dx, c.y + drop}, scale, VXBoxAnimations::kShrinkDuration, true,
                             delegate);
  };
  shrink(current, 0);
  // The neighbours also move kNeighbourShift towards the centre: the left one right by 80, the
  // right one left by 80.
  shrink(neighbourView(-1), kNeighbourShift);
  shrink(neighbourView(1), -kNeighbourShift);
}

void VXBigPackCarousel::animationDidStop(plat::Animation& animation, bool finished) {
  auto current = currentItemView();
  if (!finished || !current) return;
  // The neighbours' moves stop too, but only the centred box's "Move BigBox" animation ends the
  // shrink, so the screen is told once.
  if (current->layer().animationForKey(VXBoxAnimations::kMoveBigBoxKey).get() != &animation) return;
  // The zooms stay at their end state until removed. Removing them here from the centred box and
  // both neighbours clears that held state.
  current->layer().removeAllAnimations();
  for (int step : {-1, 1})
    if (auto view = neighbourView(step)) view->layer().removeAllAnimations();
  if (auto screen = ownerOnTop()) screen->boxChangeToSmallFinishedAnimation();
}

}  // namespace store
