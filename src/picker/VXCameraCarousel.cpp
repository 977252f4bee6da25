/*
 * Builds the pack list once in buildItems, serves it to kit::Carousel as the carousel's own data
 * source and delegate, and reports the item under the cursor to the VXPoseView superview. Item
 * indices are fixed after buildItems. The store entry is at 0, catalogue packs follow in catalogue
 * order, and built-in packs from the bundle's Pack list come last. shownIndex_ remembers the last
 * item shown, so scroll callbacks only redo the pose view when the current item has changed; -1
 * forces the next one through.
 */
#include "picker/VXCameraCarousel.h"

#include "platform/core/RunLoop.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"
#include "pose/packs/StoreCatalogue.h"
#include "pose/packs/VXStoreLayout.h"
#include "picker/VXImageView.h"
#include "picker/PickerText.h"
#include "picker/VXPoseView.h"

std::shared_ptr<VXCameraCarousel> VXCameraCarousel::create(const plat::Rect& frame) {
  auto carousel = std::make_shared<VXCameraCarousel>(frame);
  carousel->buildItems();
  carousel->setDelegate(carousel.get());
  carousel->setDataSource(carousel.get());
  carousel->setType(kit::CarouselTypeLinear);
  return carousel;
}

VXCameraCarousel::VXCameraCarousel(const plat::Rect& frame) : kit::Carousel(frame) {}

int VXCameraCarousel::startIndex() const {
  // The pack of the camera's last card first, else the first pack.
  auto product = plat::UserDefaults::standard().stringForKey("cameraProductId");
  // The default of 1 is the first pack after the store entry; with only the store entry it is 0.
  // Example: with items Store, A, B and a saved id equal to B's, the result is 2.
  int start = items_.size() > 1 ? 1 : 0;
  for (size_t i = 0; product && i < items_.size(); ++i)
    if (items_[i].kind != Item::Kind::Store && items_[i].productId == *product) return static_cast<int>(i);
  return start;
}

VXCameraCarousel::~VXCameraCarousel() {
  setDelegate(nullptr);
  setDataSource(nullptr);
}

void VXCameraCarousel::buildItems() {
  items_.push_back({Item::Kind::Store, localized("Store"), "bundle://packs/store_box.png", -1, "", "", true});

  plat::Array records;
  if (auto list = plat::UserDefaults::standard().arrayForKey("downloadProductLists")) records = *list;
  auto entries = pose::StoreCatalogue::shared().storeListArrays();
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    bool downloaded = false;
    // A catalogue pack counts as downloaded when any saved download record carries its productId.
    for (const auto& r : records) downloaded = downloaded || (r["productId"].asString() == e.productId);
    // catalogueIndex is the position in storeListArrays and is what getDownloadPackIndex hands
    // back. The box address stays empty, so viewForItemAtIndex shows the store box for these
    // packs.
    items_.push_back({Item::Kind::Catalogue, e.name, "", static_cast<long>(i), "", e.productId, downloaded});
  }

  auto builtIn = plat::Bundle::main().objectForInfoDictionaryKey("Pack");
  if (builtIn.isArray()) {
    for (const auto& r : builtIn.asArray()) {
      const std::string& pack = r["pack"].asString();
      // Built-in packs without the bundle prefix, or whose resource path is not found, are left
      // out of the list.
      if (!pose::VXStoreLayout::hasBundlePrefix(pack)) continue;
      auto path = pose::VXStoreLayout::bundleResourcePath(pack);
      if (!path) continue;
      std::string title = r["name"].asString();
      // An untitled pack takes its pack name without prefix and extension. That name is then
      // looked up in the strings table like any other title.
      if (title.empty()) title = pose::VXStoreLayout::deletingPathExtension(pose::VXStoreLayout::removeBundlePrefix(pack));
      items_.push_back({Item::Kind::BuiltIn, localized(title), r["box"].asString(), -1, *path,
                        r["productId"].asString(), true});
    }
  }
}

std::shared_ptr<plat::View> VXCameraCarousel::viewForItemAtIndex(kit::Carousel&, int index) {
  // Each request gets a new view. An index out of range gets a view with no image address.
  auto view = std::make_shared<VXImageView>(plat::Rect(0, 0, 120, 120));
  view->setDefaultImage(nullptr);
  if (index >= 0 && static_cast<size_t>(index) < items_.size()) {
    const auto& item = items_[static_cast<size_t>(index)];
    view->setUrlPath(item.boxAddress.empty() ? "bundle://packs/store_box.png" : item.boxAddress);
  }
  return view;
}

long VXCameraCarousel::getDownloadPackIndex() const {
  int i = currentItemIndex();
  if (i < 0 || static_cast<size_t>(i) >= items_.size()) return -1;
  const auto& item = items_[static_cast<size_t>(i)];
  return item.kind == Item::Kind::Catalogue && !item.downloaded ? item.catalogueIndex : -1;
}

void VXCameraCarousel::downloadFinishedPack(const plat::Value& record) {
  const std::string& product = record["productId"].asString();
  for (size_t i = 0; i < items_.size(); ++i) {
    auto& item = items_[i];
    // An empty product id matches no item. Only the first matching catalogue item is updated.
    if (item.kind != Item::Kind::Catalogue || product.empty() || item.productId != product) continue;
    item.downloaded = true;
    // Cleared so that showIfChanged shows the item again, now as downloaded, when the scroll
    // animation ends. If the item is already current no scroll happens, so it is shown directly.
    shownIndex_ = -1;
    if (currentItemIndex() == static_cast<int>(i)) showCurrentItem();
    else scrollToItemAtIndex(static_cast<int>(i), true);
    return;
  }
}

void VXCameraCarousel::cancelImageLoading() {
  // Only image views are stopped; other subviews are left alone.
  for (const auto& view : getSubViews())
    if (auto* image = dynamic_cast<VXImageView*>(view.get())) image->stopLoading();
}

VXPoseView* VXCameraCarousel::poseView() const { return dynamic_cast<VXPoseView*>(superview()); }

void VXCameraCarousel::didMoveToWindow() {
  kit::Carousel::didMoveToWindow();
  // Runs once, on the first move into a window; moves out of a window are ignored.
  if (!window() || !firstShowPending_) return;
  firstShowPending_ = false;
  // The posted task holds only a weak reference, so it does nothing if the carousel is gone by
  // then.
  std::weak_ptr<plat::View> weakSelf = shared_from_this();
  // On the next pass, when the picker is the top screen that the card
  // reader reports to.
  plat::RunLoop::main().post([weakSelf] {
    auto self = std::dynamic_pointer_cast<VXCameraCarousel>(weakSelf.lock());
    if (!self) return;
    self->scrollToItemAtIndex(self->startIndex(), false);
    // shownIndex_ is still -1 unless something was shown in between, so this normally shows the
    // start item.
    self->showIfChanged();
  });
}

void VXCameraCarousel::showIfChanged() {
  if (currentItemIndex() != shownIndex_) showCurrentItem();
}

void VXCameraCarousel::showCurrentItem() {
  auto* pose = poseView();
  int i = currentItemIndex();
  // Without a pose view superview or a valid index nothing changes, shownIndex_ included, so a
  // later callback can retry.
  if (!pose || i < 0 || static_cast<size_t>(i) >= items_.size()) return;
  shownIndex_ = i;
  const auto& item = items_[static_cast<size_t>(i)];
  pose->changeTitle(item.title);
  switch (item.kind) {
    case Item::Kind::Store:
      pose->showCardDescription(localized("More pose packs are waiting in the store."));
      break;
    case Item::Kind::Catalogue:
      pose->showCardDescription(std::nullopt);
      pose->showPackCards(item.catalogueIndex);
      break;
    case Item::Kind::BuiltIn:
      pose->showCardDescription(std::nullopt);
      pose->showLocalPackCards(item.documentPath, item.productId);
      break;
  }
}
