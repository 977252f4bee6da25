#pragma once
// The pose picker's pack carousel: the store entry first, then the packs of
// the store catalogue, then the built-in packs, each as its box picture.
// When a pack settles under the cursor it tells the pose view (its
// superview) the pack's title and has it show the pack's cards, or, for the
// store entry, a description.
//
// This is the least the picker needs of the store's pack carousel: it lists
// what the catalogue interface and the bundle give, and reports a catalogue
// pack that is not downloaded yet through `getDownloadPackIndex`. Main
// thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Carousel.h"
#include "platform/core/Value.h"

class VXPoseView;

class VXCameraCarousel : public kit::Carousel, public kit::CarouselDataSource, public kit::CarouselDelegate {
 public:
  static constexpr double kItemWidth = 124;

  struct Item {
    enum class Kind { Store, Catalogue, BuiltIn } kind;
    std::string title;
    std::string boxAddress;
    long catalogueIndex = -1;
    std::string documentPath;
    std::string productId;
    bool downloaded = false;
  };

  // Makes the carousel, lists the packs and makes it its own data source and
  // delegate. The carousel must be owned before that: filling it may start
  // its frame timer.
  static std::shared_ptr<VXCameraCarousel> create(const plat::Rect& frame);
  explicit VXCameraCarousel(const plat::Rect& frame = plat::Rect());
  ~VXCameraCarousel() override;

  const std::vector<Item>& items() const { return items_; }
  // The catalogue index of the pack under the cursor when it still has to
  // be downloaded, else -1.
  long getDownloadPackIndex() const;
  // A pack has been downloaded: it becomes a downloaded pack of the list,
  // and the carousel scrolls to it and shows it.
  void downloadFinishedPack(const plat::Value& record);
  void cancelImageLoading();
  // Tells the pose view about the item under the cursor.
  void showCurrentItem();

  int numberOfItemsInCarousel(kit::Carousel&) override { return static_cast<int>(items_.size()); }
  std::optional<int> numberOfVisibleItemsInCarousel(kit::Carousel&) override {
    return static_cast<int>(items_.size());
  }
  std::shared_ptr<plat::View> viewForItemAtIndex(kit::Carousel&, int index) override;
  std::optional<double> carouselItemWidth(kit::Carousel&) override { return kItemWidth; }
  std::optional<bool> carouselShouldWrap(kit::Carousel&) override { return false; }
  void carouselDidEndScrollingAnimation(kit::Carousel&) override { showIfChanged(); }
  void carouselDidEndDecelerating(kit::Carousel&) override { showIfChanged(); }
  void carouselDidEndDragging(kit::Carousel&, bool willDecelerate) override {
    if (!willDecelerate) showIfChanged();
  }
  void didMoveToWindow() override;

 private:
  void buildItems();
  // The item shown first: the pack of the camera's last card, else the first pack.
  int startIndex() const;
  void showIfChanged();
  VXPoseView* poseView() const;
  std::vector<Item> items_;
  int shownIndex_ = -1;
  bool firstShowPending_ = true;
};
