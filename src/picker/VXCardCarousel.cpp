/*
 * Shows the cards of one pack in a linear carousel and carries them from the catalogue to the
 * screen. setPackIndex looks up the catalogue entry, and loadxml hands the pack document to a
 * reused VXPackObject. The read's result comes back through the top screen to loadCardFinished,
 * which reloads the items and flies the first cards out of the box. The data-source callbacks all
 * read the pack object's card list, and isScrolling_ records whether a drag, deceleration or
 * scroll animation is under way, so taps and selections act differently during a scroll. The
 * counter, the chosen card and the end of a flight go to whichever screen is on top, picked by its
 * type.
 */
#include "picker/VXCardCarousel.h"

#include "kit/VXCommonClass.h"
#include "kit/VXViewController.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Label.h"
#include "pose/packs/StoreCatalogue.h"
#include "store/VXCardCarouselStoreScreen.h"
#include "store/VXPictureSize.h"
#include "pose/packs/VXStoreLayout.h"
#include "kit/VXBundleImage.h"
#include "picker/VXCardAnimations.h"
#include "picker/VXMaskImageView.h"
#include "kit/VXScreenRouter.h"
#include "picker/VXSelectPoseViewController.h"

namespace {

// Returned while no pack object exists yet, so getCardsArray can always hand back a reference.
const pose::VXCardList kNoCards;

plat::Point centerOf(const plat::View& view) { return view.center(); }

}  // namespace

// Raw self pointers are registered as delegate and data source. The destructor clears them again,
// so the base carousel holds no pointer to this object once it is gone.
std::shared_ptr<VXCardCarousel> VXCardCarousel::create(const plat::Rect& frame) {
  auto carousel = std::make_shared<VXCardCarousel>(frame);
  carousel->setDelegate(carousel.get());
  carousel->setDataSource(carousel.get());
  carousel->setType(kit::CarouselTypeLinear);
  return carousel;
}

VXCardCarousel::VXCardCarousel(const plat::Rect& frame) : kit::Carousel(frame) {}

VXCardCarousel::~VXCardCarousel() {
  setDelegate(nullptr);
  setDataSource(nullptr);
}

// Needs the carousel to be owned by a shared_ptr already, as create ensures. Flights get a weak
// handle, so a running animation does not keep the carousel alive.
std::weak_ptr<plat::AnimationDelegate> VXCardCarousel::weakDelegate() {
  auto self = std::dynamic_pointer_cast<VXCardCarousel>(shared_from_this());
  return std::weak_ptr<plat::AnimationDelegate>(std::static_pointer_cast<plat::AnimationDelegate>(self));
}

void VXCardCarousel::setPackIndex(long index) {
  packIndex_ = index;
  loadImageList(index);
}

void VXCardCarousel::loadImageList(long index) {
  // A null entry changes nothing, not even productId_. The id is stored before the read because
  // loadxml passes productId_ to the reader.
  auto entry = pose::StoreCatalogue::sharedEntry(index);
  if (!entry) return;
  productId_ = entry->productId;
  auto document = pose::VXStoreLayout::packDocumentPath(entry->pack);
  // Without a document path the previous cards stay.
  if (document) loadxml(*document);
}

void VXCardCarousel::loadxml(const std::string& path) {
  if (path.empty()) return;
  // Running picture loads are detached before the card list is emptied or replaced.
  cancelImageLoading();
  if (packObject_) {
    packObject_->removeAllCards();
  } else {
    // Only the first read creates the pack object and installs its receiver. Later reads reuse it
    // after removeAllCards.
    packObject_ = std::make_shared<pose::VXPackObject>();
    // The read reports to whatever screen is on top, as every pack reader does.
    packObject_->setReportReceiver([](const std::optional<std::string>& error) {
      // If no VXViewController is on top, the result is dropped.
      if (auto* top = kit::VXScreenRouter::topScreenAs<kit::VXViewController>()) top->loadCardFinished(error);
    });
  }
  packObject_->loadXml(path, productId_);
}

void VXCardCarousel::loadCardFinished(const std::optional<std::string>& error) {
  // A present but empty error string counts as success. On error, the -1 index clears the counter,
  // the emptied list is reloaded to zero items, and the text goes into the lazily made label.
  if (error && !error->empty()) {
    changeCardIndex(-1);
    if (packObject_) packObject_->removeAllCards();
    reloadData();
    errorLabel().setText(*error);
    return;
  }
  kit::VXCommonClass::playTipSound("bt_music.wav");
  removeErrorLabel();
  // Reloading comes before the scroll and the fly-out, because both look up item views.
  reloadData();
  // With 12 cards this sets the counter to "1 / 12".
  changeCardIndex(0);
  scrollToItemAtIndex(0, false);
  cardsFlyFromBox();
}

void VXCardCarousel::cancelImageLoading() {
  // Only VXImageView subviews, such as the VXMaskImageView cards, are touched. The error label is
  // skipped.
  for (const auto& view : getSubViews())
    if (auto* image = dynamic_cast<VXImageView*>(view.get())) image->stopLoading();
}

const pose::VXCardList& VXCardCarousel::getCardsArray() const { return packObject_ ? packObject_->cards() : kNoCards; }

std::shared_ptr<pose::VXImageObject> VXCardCarousel::getObjectByRow(int row) const {
  const auto& cards = getCardsArray();
  // Rows below zero or past the end, including -1 on an empty list, give null.
  if (row < 0 || static_cast<size_t>(row) >= cards.size()) return nullptr;
  return cards[static_cast<size_t>(row)]->imageObject();
}

std::optional<std::string> VXCardCarousel::counterText(int index, size_t count) {
  // Example: index 0 of 12 gives "1 / 12". Index -1 or a count of 0 gives nothing.
  if (index < 0 || count == 0) return std::nullopt;
  return plat::format("%d / %d", index + 1, static_cast<int>(count));
}

void VXCardCarousel::changeCardIndex(int index) {
  // The text is computed before the screen is looked up. A top screen that is neither the store
  // screen nor the pose picker gets nothing.
  auto text = counterText(index, getCardsArray().size());
  auto* top = kit::VXScreenRouter::topScreenAs<kit::VXViewController>();
  if (auto* store = dynamic_cast<VXCardCarouselStoreScreen*>(top)) store->changePackIndex(text);
  else if (auto* picker = dynamic_cast<VXSelectPoseViewController*>(top)) picker->changeCardIndex(text);
}

plat::Label& VXCardCarousel::errorLabel() {
  if (!errorLabel_) {
    // Made on first use at x 10, 300 wide and as tall as the carousel, with room for 20 lines, and
    // added as a subview.
    errorLabel_ = std::make_shared<plat::Label>(plat::Rect(10, 0, 300, frame().size.height));
    errorLabel_->setBackgroundColor(plat::Color::clear());
    errorLabel_->setFont(kit::VXCommonClass::getFontWithSize(20));
    errorLabel_->setTextAlignment(plat::TextAlignment::Center);
    errorLabel_->setNumberOfLines(20);
    errorLabel_->setTextColor(plat::Color::rgb(18, 53, 91));
    addSubview(errorLabel_);
  }
  return *errorLabel_;
}

void VXCardCarousel::removeErrorLabel() {
  if (!errorLabel_) return;
  errorLabel_->removeFromSuperview();
  errorLabel_.reset();
}

int VXCardCarousel::numberOfItemsInCarousel(kit::Carousel&) { return static_cast<int>(getCardsArray().size()); }

std::optional<int> VXCardCarousel::numberOfVisibleItemsInCarousel(kit::Carousel&) {
  // The visible count equals the card count.
  return static_cast<int>(getCardsArray().size());
}

std::shared_ptr<plat::View> VXCardCarousel::viewForItemAtIndex(kit::Carousel&, int index) {
  auto record = getObjectByRow(index);
  // Each index gets a new mask view sized from its record's shown picture size. A missing record
  // gives a zero-size view.
  auto view =
      std::make_shared<VXMaskImageView>(plat::Rect({0, 0}, record ? store::shownPictureSize(*record) : plat::Size{}));
  // Set before the address, because setUrlPath shows the default image first. The empty address
  // used when a record has no URL leaves this placeholder in place.
  view->setDefaultImage(kit::VXBundleImage::named("store_card_loading.png"));
  view->setUrlPath(record && record->imageUrl() ? *record->imageUrl() : "");
  return view;
}

void VXCardCarousel::carouselDidEndScrollingAnimation(kit::Carousel&) {
  // When a scroll settles, the counter follows the card it stopped on.
  changeCardIndex(currentItemIndex());
  isScrolling_ = false;
}

void VXCardCarousel::didTap(plat::GestureRecognizer& recognizer) {
  // When the carousel is not scrolling, the base class handles the tap.
  if (!isScrolling_) {
    kit::Carousel::didTap(recognizer);
    return;
  }
  // During a scroll, the tap stops the scroll on the tapped item. kNotFound leaves the counter
  // alone, and the scrolling flag is cleared in both cases.
  const int index = stopScrollOnTappedItem(recognizer);
  if (index != kNotFound) changeCardIndex(index);
  isScrolling_ = false;
}

void VXCardCarousel::didSelectItemAtIndex(kit::Carousel&, int index) {
  // Only the centred card, chosen while the carousel is still, is acted on.
  if (index != currentItemIndex() || isScrolling_) return;
  addCardPopAnimation();
  kit::VXCommonClass::playTipSound("bt_music.wav");
  auto* top = kit::VXScreenRouter::topScreenAs<kit::VXViewController>();
  // Deferred to the next pass of the main loop; the screen may be gone by then.
  std::weak_ptr<plat::View> weakSelf = shared_from_this();
  if (auto* picker = dynamic_cast<VXSelectPoseViewController*>(top)) {
    std::weak_ptr<plat::ViewController> weakPicker = picker->shared_from_this();
    // selectCardFinisehd reads the current index when the task runs, not the index that was
    // tapped.
    plat::RunLoop::main().post([weakSelf, weakPicker] {
      auto self = std::dynamic_pointer_cast<VXCardCarousel>(weakSelf.lock());
      auto screen = std::dynamic_pointer_cast<VXSelectPoseViewController>(weakPicker.lock());
      if (self && screen) self->selectCardFinisehd(*screen);
    });
  } else if (dynamic_cast<VXCardCarouselStoreScreen*>(top)) {
    std::weak_ptr<plat::ViewController> weakStore = top->shared_from_this();
    plat::RunLoop::main().post([weakSelf, weakStore] {
      auto self = std::dynamic_pointer_cast<VXCardCarousel>(weakSelf.lock());
      auto screen = weakStore.lock();
      auto* target = dynamic_cast<VXCardCarouselStoreScreen*>(screen.get());
      if (self && target) self->downloadCard(*target);
    });
  }
}

void VXCardCarousel::selectCardFinisehd(VXSelectPoseViewController& picker) {
  const auto& cards = getCardsArray();
  int index = currentItemIndex();
  // Checked again because the card list can change between the tap and the posted call.
  if (index < 0 || static_cast<size_t>(index) >= cards.size()) return;
  picker.addPosePgps(cards[static_cast<size_t>(index)]->pgpPath());
}

void VXCardCarousel::downloadCard(VXCardCarouselStoreScreen& store) { store.selectPackCard(); }

// The current card drops moveOffset_ straight down. Its left neighbour also moves one item width
// right and its right neighbour one width left, so all three end under the centre. The flights are
// numbered 0, 1, 2 in the order they are added. Example: at index 0 of 3 cards there is no left
// card, so card 1 is flight 1 and moves -210. Returns false when the current item has no view.
bool VXCardCarousel::cardsFlyToBox() {
  int current = currentItemIndex();
  if (!itemViewAtIndex(current)) return false;
  auto delegate = weakDelegate();
  // The lambda captures by reference and is only called inside this function.
  auto fly = [&](int index, int k, double dx) {
    auto view = itemViewAtIndex(index);
    if (!view) return;
    plat::Point c = centerOf(*view);
    VXCardAnimations::addFlyIn(view->layer(), k, c, {c.x + dx, c.y + moveOffset_}, delegate);
  };
  fly(current, 0, 0);
  bool leftFlew = current >= 1;
  if (leftFlew) fly(current - 1, 1, itemWidth());
  if (current + 1 < numberOfItems()) fly(current + 1, leftFlew ? 2 : 1, -itemWidth());
  return true;
}

// The reverse of cardsFlyToBox for the first two cards, which loadCardFinished has just scrolled
// into place. Each starts moveOffset_ lower, and card 1 also starts one item width left, in card
// 0's column, before flying to its own place.
void VXCardCarousel::cardsFlyFromBox() {
  auto delegate = weakDelegate();
  if (auto first = itemViewAtIndex(0)) {
    plat::Point c = centerOf(*first);
    VXCardAnimations::addFlyOut(first->layer(), 0, {c.x, c.y + moveOffset_}, c, delegate);
  }
  if (numberOfItems() > 1) {
    if (auto second = itemViewAtIndex(1)) {
      plat::Point c = centerOf(*second);
      VXCardAnimations::addFlyOut(second->layer(), 1, {c.x - itemWidth(), c.y + moveOffset_}, c, delegate);
    }
  }
}

void VXCardCarousel::addCardPopAnimation() {
  // The pop is given the carousel's width.
  if (auto view = currentItemView()) VXCardAnimations::addPop(view->layer(), frame().size.width);
}

// Acts only when the current item's fly-to-box animation finishes. The animation is matched by
// identity against the one stored under kFlyToBoxKey, so pops, fly-outs, cancelled flights and the
// neighbours' flights are ignored. It then clears that layer's animations and tells the store
// screen, if that is on top.
void VXCardCarousel::animationDidStop(plat::Animation& animation, bool finished) {
  auto view = currentItemView();
  if (!view || !finished) return;
  auto flight = view->layer().animationForKey(VXCardAnimations::kFlyToBoxKey);
  if (flight.get() != &animation) return;
  view->layer().removeAllAnimations();
  if (auto* store = dynamic_cast<VXCardCarouselStoreScreen*>(kit::VXScreenRouter::topScreenAs<kit::VXViewController>()))
    store->flyToBoxFinishedAnimation();
}
