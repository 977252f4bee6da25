/*
 * Runs the camera's linear pack carousel. Item 0 is the store card. Items 1 to d are downloaded
 * packs from VXDownloadRecords that the catalogue still lists, with d the size of downArrays_. The
 * items after those are built-in packs from the bundle's "Pack" list. getObjectIndex maps an item
 * to its catalogue or built-in entry. changeIndex runs when a scroll ends: it updates the hosting
 * browser's title and description, opens the centred pack's box and asks the browser for its
 * cards. perPackIndex_ remembers the open pack so only one box is open at a time. Two delayed
 * scrolls, one at start and one after a download, are cancelled with the carousel.
 */
#include "store/VXCameraCarousel.h"

#include <algorithm>

#include "kit/VXBundleImage.h"
#include "kit/VXScreenRouter.h"
#include "kit/VXViewController.h"
#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/GestureRecognizer.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/StoreScreenService.h"
#include "store/VXCameraCarouselHost.h"
#include "store/catalog/VXDownloadRecords.h"
#include "store/VXImageView.h"
#include "store/VXPictureSize.h"
#include "store/VXSmallBoxView.h"
#include "store/catalog/VXStoreInstance.h"
#include "store/catalog/VXStoreObject.h"

namespace store {

namespace {

std::string packText(const char* key) { return plat::Bundle::main().localizedString(key); }

const std::string& recordText(const plat::Value& record, const char* key) { return record[key].asString(); }

// The unpacked folder of a record's pack; unset for an unsafe or empty name.
std::optional<std::string> recordFolder(const plat::Value& record) {
  return pose::VXStoreLayout::packFolderPath(recordText(record, "pack"));
}

}  // namespace

std::shared_ptr<VXCameraCarousel> VXCameraCarousel::create(const plat::Rect& frame) {
  auto carousel = std::make_shared<VXCameraCarousel>(frame);
  carousel->readPacks();
  carousel->setType(kit::CarouselTypeLinear);
  carousel->setBackgroundColor(plat::Color::clear());
  // Delegate and data source are raw pointers to the carousel itself, cleared again in the
  // destructor.
  carousel->setDelegate(carousel.get());
  carousel->setDataSource(carousel.get());
  std::weak_ptr<VXCameraCarousel> weak = carousel;
  // Held weakly, so a carousel gone before kStartScrollDelay runs nothing; the destructor also
  // cancels the scroll.
  carousel->startScroll_ = plat::RunLoop::main().performAfter<VXCameraCarousel>(
      kStartScrollDelay, weak, [](VXCameraCarousel& c) { c.delayScrollToIndex(); });
  return carousel;
}

VXCameraCarousel::VXCameraCarousel(const plat::Rect& frame) : kit::Carousel(frame) {}

VXCameraCarousel::~VXCameraCarousel() {
  startScroll_.cancel();
  downloadScroll_.cancel();
  setDelegate(nullptr);
  setDataSource(nullptr);
}

void VXCameraCarousel::readPacks() {
  auto saved = plat::UserDefaults::standard().stringForKey("cameraProductId");
  auto catalogue = VXStoreInstance::sharedInstance();
  for (const auto& record : VXDownloadRecords::all()) {
    auto folder = recordFolder(record);
    // A record is kept only when its folder name gives a path and the catalogue still lists its
    // product. The folder must exist only for the saved pack to be chosen.
    if (!folder || catalogue->getPackIndexByProudctId(recordText(record, "productId")) < 0) continue;
    downArrays_.push_back(record);
    // Indices are 1-based after the store card: with the saved product on the second kept record,
    // initPackIndex_ becomes 2.
    if (initPackIndex_ < 0 && saved && plat::isDirectory(*folder) && recordText(record, "productId") == *saved)
      initPackIndex_ = static_cast<long>(downArrays_.size());
  }
  auto builtIn = plat::Bundle::main().objectForInfoDictionaryKey("Pack");
  if (builtIn.isArray()) plistArrays_ = builtIn.asArray();
  // Built-in packs follow the downloaded ones: with two downloaded packs, the first built-in is
  // item 2 + 1 + 0 = 3. A downloaded match found earlier wins over a built-in one.
  for (size_t i = 0; initPackIndex_ < 0 && saved && i < plistArrays_.size(); ++i)
    if (recordText(plistArrays_[i], "productId") == *saved)
      initPackIndex_ = static_cast<long>(downArrays_.size() + 1 + i);
}

// The extra one is the store card at index 0.
int VXCameraCarousel::getShowCount() const { return static_cast<int>(downArrays_.size() + plistArrays_.size() + 1); }

// Null when the carousel is not inside a browser host; each method that needs the browser then
// does nothing.
VXCameraCarouselHost* VXCameraCarousel::host() const { return dynamic_cast<VXCameraCarouselHost*>(superview()); }

void VXCameraCarousel::delayScrollToIndex() {
  const int count = numberOfItems();
  if (count > 0) {
    // Clamped into range: no saved pack (-1) gives 0, and an index beyond the list goes to the
    // last item.
    const int target = static_cast<int>(std::min<long>(std::max<long>(initPackIndex_, 0), count - 1));
    // Already there (the store box, or no saved pack): nothing scrolls, so
    // the browser is told of the item now.
    if (target == currentItemIndex()) changeIndex(target);
    else scrollToItemAtIndex(target, true);
  }
  // Reset afterwards so later code does not see the start choice again.
  initPackIndex_ = 0;
}

std::shared_ptr<VXStoreObject> VXCameraCarousel::builtInEntry(long position) const {
  if (position < 0 || static_cast<size_t>(position) >= plistArrays_.size()) return nullptr;
  const plat::Value& pack = plistArrays_[static_cast<size_t>(position)];
  if (!pack.isDictionary()) return nullptr;
  auto entry = std::make_shared<VXStoreObject>();
  // Every key of the plist entry is copied. The name and description are then replaced by
  // localised strings, with the plist values used as the lookup keys.
  for (const auto& [key, value] : pack.asDictionary()) entry->setValueForKey(value, key);
  entry->setName(packText(entry->name().value_or("").c_str()));
  entry->setDescription(packText(entry->description().value_or("").c_str()));
  return entry;
}

std::shared_ptr<VXStoreObject> VXCameraCarousel::getObjectIndex(long index) const {
  const long d = static_cast<long>(downArrays_.size());
  // For a downloaded item, the result is the catalogue entry with the same product and pack, or
  // null when the catalogue no longer has it.
  if (index >= 1 && index <= d) {
    const plat::Value& record = downArrays_[static_cast<size_t>(index - 1)];
    for (const auto& entry : VXStoreInstance::sharedInstance()->storeList())
      if (entry->productId() == recordText(record, "productId") && entry->pack() == recordText(record, "pack"))
        return entry;
    return nullptr;
  }
  // Index 0, which is the store card, and negative indices give null.
  if (index > d) return builtInEntry(index - d - 1);
  return nullptr;
}

long VXCameraCarousel::getPackIndexByIndex(long index) const {
  // The pack name of an already-made box is used first; only when the item has no small box view
  // is the name taken from getObjectIndex. The result is the catalogue position with that name, or
  // -1.
  auto* box = dynamic_cast<VXSmallBoxView*>(itemViewAtIndex(static_cast<int>(index)).get());
  std::optional<std::string> name = box ? box->packName() : std::nullopt;
  if (!box) {
    if (auto entry = getObjectIndex(index)) name = entry->name();
  }
  if (!name) return -1;
  const auto& list = VXStoreInstance::sharedInstance()->storeList();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->name() == *name) return static_cast<long>(i);
  return -1;
}

std::shared_ptr<plat::View> VXCameraCarousel::viewForItemAtIndex(kit::Carousel&, int index) {
  std::shared_ptr<VXSmallBoxView> box;
  if (index == 0) {
    // The store card's tag is what didTap checks to open the store.
    box = std::make_shared<VXSmallBoxView>(plat::Rect(0, 0, 150, 150));
    box->packImageView()->setDefaultImage(kit::VXBundleImage::named("camera_card_store.png"));
    box->packImageView()->setUrlPath("");
    box->setSmallBoxSize({150, 150});
    box->setTag(kStoreBoxTag);
  } else if (auto entry = getObjectIndex(index)) {
    const plat::Size open = shownPictureSize(entry->openbox());
    // The frame takes the open box's size so the box can open in place, while the closed image is
    // drawn at the smallbox size.
    box = std::make_shared<VXSmallBoxView>(plat::Rect(0, 0, open.width, open.height));
    box->packImageView()->setDefaultImage(kit::VXBundleImage::named("store_box_loading.png"));
    box->packImageView()->setUrlPath(entry->smallbox().imageUrl().value_or(""));
    box->setSmallBoxSize(shownPictureSize(entry->smallbox()));
    box->setPackName(entry->name());
  } else {
    // An item with no entry still gets a placeholder box.
    box = std::make_shared<VXSmallBoxView>(plat::Rect(0, 0, 150, 150));
    box->packImageView()->setDefaultImage(kit::VXBundleImage::named("store_box_loading.png"));
    box->packImageView()->setUrlPath("");
    box->setSmallBoxSize({100, 100});
  }
  box->layer().setAnchorPoint({0.5, 0.5});
  return box;
}

long VXCameraCarousel::getDownloadPackIndex() const {
  const long index = currentItemIndex();
  // Only downloaded items can need a download; the store card and built-in packs give -1.
  if (index < 1 || index > static_cast<long>(downArrays_.size())) return -1;
  const plat::Value& record = downArrays_[static_cast<size_t>(index - 1)];
  auto folder = recordFolder(record);
  if (!folder) return -1;
  // A complete folder needs no download. Otherwise the product's catalogue index is returned,
  // which callers read as "must be downloaded".
  if (VXDownloadRecords::isPackFolderComplete(*folder)) return -1;
  return VXStoreInstance::sharedInstance()->getPackIndexByProudctId(recordText(record, "productId"));
}

void VXCameraCarousel::changeIndex(long index) {
  // The store card has no pack to open, so only the title and the store description change.
  if (index == 0) {
    changeProductTitle();
    showStoreDescription();
    return;
  }
  auto* browser = host();
  if (!browser) return;
  browser->showCardDescription(std::nullopt);
  changeProductTitle();
  // A pack that is already open stays as it is; only its title and description are refreshed.
  if (index == perPackIndex_) return;
  openCurPack();
  showPackImageList();
  // A pack whose folder is gone stays closed (the browser offers its
  // download), and opens when it is centred again after the download.
  perPackIndex_ = getDownloadPackIndex() < 0 ? index : -1;
}

void VXCameraCarousel::showStoreDescription() {
  if (auto* browser = host())
    browser->showCardDescription(packText(
        "Enjoy new items and ideas from online store. We will regularly update and bring more surprises."));
}

void VXCameraCarousel::changeProductTitle() {
  auto* browser = host();
  if (!browser) return;
  const long index = currentItemIndex();
  if (index == 0) {
    browser->changeTitle(packText("Store"));
    return;
  }
  auto entry = getObjectIndex(index);
  browser->changeTitle(entry ? entry->name().value_or("") : "");
}

void VXCameraCarousel::showPackImageList() {
  auto* browser = host();
  const long index = currentItemIndex();
  const long d = static_cast<long>(downArrays_.size());
  if (!browser || index <= 0) return;
  if (index > d) {
    const size_t position = static_cast<size_t>(index - d - 1);
    if (position >= plistArrays_.size()) return;
    const plat::Value& pack = plistArrays_[position];
    // The built-in pack's document, only from inside the bundle.
    auto path = pose::VXStoreLayout::bundleResourcePath(recordText(pack, "pack"));
    if (!path) {
      plat::logf("VXCameraCarousel: built-in pack %@ not found", recordText(pack, "pack"));
      return;
    }
    browser->showLocalPackCards(*path, recordText(pack, "productId"));
    return;
  }
  browser->showPackCards(getPackIndexByIndex(index));
}

void VXCameraCarousel::openCurPack() {
  const long index = currentItemIndex();
  if (index <= 0) return;
  // The previously opened box is shown closed again before another one opens, and perPackIndex_
  // moves to this item.
  if (perPackIndex_ > 0 && perPackIndex_ != index) {
    if (auto* closing = dynamic_cast<VXSmallBoxView*>(itemViewAtIndex(static_cast<int>(perPackIndex_)).get())) {
      if (closing->openBoxViewIfMade()) closing->openBoxViewIfMade()->setHidden(true);
      closing->packImageView()->setHidden(false);
      closing->bringSubviewToFront(closing->packImageView().get());
      closing->layer().removeAllAnimations();
    }
    perPackIndex_ = index;
  }
  // A pack that must still be downloaded stays closed.
  if (getDownloadPackIndex() >= 0) return;
  const long d = static_cast<long>(downArrays_.size());
  std::shared_ptr<VXStoreObject> entry;
  if (index > d) {
    entry = builtInEntry(index - d - 1);
  } else {
    // Downloaded packs find their entry through the name search; built-in ones are rebuilt from
    // the plist.
    entry = VXStoreInstance::sharedInstance()->getStoreObjectIndex(getPackIndexByIndex(index));
  }
  if (!entry) return;
  auto* box = dynamic_cast<VXSmallBoxView*>(itemViewAtIndex(static_cast<int>(index)).get());
  if (!box) return;
  // The open image replaces the closed one until openCurPack runs for another item.
  box->openBoxView()->setUrlPath(entry->openbox().imageUrl().value_or(""));
  box->openBoxView()->setHidden(false);
  box->bringSubviewToFront(box->openBoxView().get());
  box->packImageView()->setHidden(true);
}

void VXCameraCarousel::shakeBoxAnimation() {
  if (auto* box = dynamic_cast<VXPackBoxView*>(currentItemView().get())) box->shakeBoxAnimation();
}

void VXCameraCarousel::downloadFinishedPack(const plat::Value& record) {
  if (!record.isDictionary()) return;
  const std::string& productId = recordText(record, "productId");
  for (auto& existing : downArrays_) {
    // A record for a known product replaces the old one in place, with no scroll.
    if (recordText(existing, "productId") != productId) continue;
    existing = record;
    reloadData();
    return;
  }
  // A new pack goes first, at item 1, and after kDownloadScrollDelay the carousel scrolls to it.
  downArrays_.insert(downArrays_.begin(), record);
  reloadData();
  std::weak_ptr<VXCameraCarousel> weak = std::static_pointer_cast<VXCameraCarousel>(shared_from_this());
  downloadScroll_ = plat::RunLoop::main().performAfter<VXCameraCarousel>(
      kDownloadScrollDelay, weak, [](VXCameraCarousel& c) { c.scrollToDownloadIndex(); });
}

void VXCameraCarousel::scrollToDownloadIndex() {
  // When the carousel is further along, it scrolls back to the new pack at item 1.
  if (currentItemIndex() > 1) {
    scrollToItemAtIndex(1, true);
    return;
  }
  // At item 0 or 1 it scrolls to item 2 instead. perPackIndex_ is cleared so the changeIndex at
  // the end of that scroll opens the pack there, even if it was the one marked open.
  perPackIndex_ = -1;
  scrollToItemAtIndex(2, true);
}

void VXCameraCarousel::cancelImageLoading() {
  // Stops the pending image loads of every small box, and of its open image only when one was
  // made.
  for (const auto& view : getSubViews()) {
    auto* box = dynamic_cast<VXSmallBoxView*>(view.get());
    if (!box) continue;
    box->packImageView()->stopLoading();
    if (box->openBoxViewIfMade()) box->openBoxViewIfMade()->stopLoading();
  }
}

void VXCameraCarousel::didTap(plat::GestureRecognizer& recognizer) {
  plat::View* container = recognizer.view();
  // The tapped item view is taken as the container's first subview.
  plat::View* first = container && !container->subviews().empty() ? container->subviews().front().get() : nullptr;
  // A tap during a scroll stops it, settles on the tapped item at once and calls changeIndex
  // itself.
  if (isScrolling_) {
    stopScroll();
    const int index = first ? indexOfItemView(first) : kNotFound;
    if (index != kNotFound) {
      scrollToItemAtIndex(index, false);
      changeIndex(index);
    }
    isScrolling_ = false;
    return;
  }
  // A tap on the store card pushes a new store screen onto the top screen. With no store screen
  // wired in, or no top controller, it only logs.
  if (first && first->tag() == kStoreBoxTag && dynamic_cast<VXSmallBoxView*>(first)) {
    auto screen = StoreScreenService::shared().makeStoreScreen();
    auto* top = kit::VXScreenRouter::topScreenAs<kit::VXViewController>();
    if (!screen || !top) {
      plat::logf("VXCameraCarousel: the store screen is not available");
      return;
    }
    top->pushInViewController(screen, true);
    return;
  }
  // All other taps go to the carousel's own handling.
  kit::Carousel::didTap(recognizer);
}

void VXCameraCarousel::didSelectItemAtIndex(kit::Carousel&, int index) {
  // Only a tap on the centred item, outside a scroll, shakes it.
  if (!isScrolling_ && index == currentItemIndex()) shakeBoxAnimation();
}

void VXCameraCarousel::carouselDidEndScrollingAnimation(kit::Carousel&) {
  // Each finished scroll settles the browser on the new centre before the scrolling flag drops.
  changeIndex(currentItemIndex());
  isScrolling_ = false;
}

}  // namespace store
