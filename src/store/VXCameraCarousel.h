#pragma once
// The camera's pack picker: the row of pack boxes in the pose browser. Item
// 0 is the store box, which opens the store screen; then the packs
// downloaded from the catalogue, newest first (their download records);
// then the packs built into the application (the bundle's "Pack" list).
// Centring a pack opens its box and has the pose browser (the superview,
// when it is a `VXCameraCarouselHost`) show the pack's cards; the store box
// shows a description of the store instead. The picker starts on the pack
// the camera used last ("cameraProductId").
//
// A downloaded pack whose folder is missing or incomplete is offered for
// download again (`getDownloadPackIndex`) rather than opened. Main thread
// only.

#include <memory>
#include <optional>
#include <string>

#include "kit/Carousel.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Value.h"

namespace store {

class VXCameraCarouselHost;
class VXStoreObject;

class VXCameraCarousel : public kit::Carousel, public kit::CarouselDataSource, public kit::CarouselDelegate {
 public:
  static constexpr double kItemWidth = 120;
  static constexpr long kStoreBoxTag = 12345;
  static constexpr double kStartScrollDelay = 0.5;
  static constexpr double kDownloadScrollDelay = 2.0;

  // Makes the carousel, reads the packs and makes it its own data source and
  // delegate (it must be owned first: filling it may start its timers).
  static std::shared_ptr<VXCameraCarousel> create(const plat::Rect& frame);
  explicit VXCameraCarousel(const plat::Rect& frame = plat::Rect());
  ~VXCameraCarousel() override;

  const plat::Array& downArrays() const { return downArrays_; }
  const plat::Array& plistArrays() const { return plistArrays_; }
  long perPackIndex() const { return perPackIndex_; }
  long initPackIndex() const { return initPackIndex_; }
  bool isScrolling() const { return isScrolling_; }
  int getShowCount() const;

  // The catalogue index of the downloaded pack under the cursor when its
  // folder is missing or incomplete (it must be fetched again), else -1.
  long getDownloadPackIndex() const;
  // A pack downloaded from the pose browser joins the list (null: nothing).
  void downloadFinishedPack(const plat::Value& record);
  void cancelImageLoading();

  // The entry of an item: the catalogue entry of a downloaded pack, a new
  // entry for a built-in pack, null for the store box and beyond the list.
  std::shared_ptr<VXStoreObject> getObjectIndex(long index) const;
  // The catalogue index of the entry whose name is the item's pack name; -1
  // when none.
  long getPackIndexByIndex(long index) const;
  void changeIndex(long index);

  int numberOfItemsInCarousel(kit::Carousel&) override { return getShowCount(); }
  std::optional<int> numberOfVisibleItemsInCarousel(kit::Carousel&) override { return getShowCount(); }
  std::optional<int> numberOfPlaceholdersInCarousel(kit::Carousel&) override { return 0; }
  std::shared_ptr<plat::View> viewForItemAtIndex(kit::Carousel&, int index) override;
  std::optional<double> carouselItemWidth(kit::Carousel&) override { return kItemWidth; }
  std::optional<bool> carouselShouldWrap(kit::Carousel&) override { return false; }
  void didSelectItemAtIndex(kit::Carousel&, int index) override;
  void carouselDidEndScrollingAnimation(kit::Carousel&) override;
  void carouselWillBeginScrollingAnimation(kit::Carousel&) override { isScrolling_ = true; }
  void carouselWillBeginDragging(kit::Carousel&) override { isScrolling_ = true; }
  void carouselWillBeginDecelerating(kit::Carousel&) override { isScrolling_ = true; }
  void didTap(plat::GestureRecognizer& recognizer) override;

 private:
  void readPacks();
  void delayScrollToIndex();
  void showStoreDescription();
  void changeProductTitle();
  void showPackImageList();
  void openCurPack();
  void shakeBoxAnimation();
  void scrollToDownloadIndex();
  std::shared_ptr<VXStoreObject> builtInEntry(long position) const;
  VXCameraCarouselHost* host() const;

  plat::Array downArrays_;
  plat::Array plistArrays_;
  long perPackIndex_ = -1;
  long initPackIndex_ = -1;
  bool isScrolling_ = false;
  plat::DelayedCall startScroll_;
  plat::DelayedCall downloadScroll_;
};

}  // namespace store
