#pragma once
// The cards of one pack as a horizontal strip of card pictures: it reads the
// pack's document, shows a counter on the top screen, pops a chosen card and
// hands it to the screen on top (the pose picker selects the pose, the store
// screen acts on the pack), and flies the cards out of and into the pack's
// box. It is its own data source and delegate. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "kit/Carousel.h"
#include "platform/ui/Animation.h"
#include "pose/packs/VXPackObject.h"
#include "store/VXStoreCardCarousel.h"

namespace plat {
class Label;
}

class VXSelectPoseViewController;
class VXCardCarouselStoreScreen;

class VXCardCarousel : public kit::Carousel,
                       public kit::CarouselDataSource,
                       public kit::CarouselDelegate,
                       public plat::AnimationDelegate,
                       public store::VXStoreCardCarousel {
 public:
  static constexpr double kItemWidth = 210;

  // Makes the carousel and makes it its own data source and delegate. The
  // carousel must be owned before that: filling it may start its frame timer.
  static std::shared_ptr<VXCardCarousel> create(const plat::Rect& frame);
  explicit VXCardCarousel(const plat::Rect& frame = plat::Rect());
  ~VXCardCarousel() override;

  long packIndex() const { return packIndex_; }
  // Stores the catalogue index and reads that entry's cards.
  void setPackIndex(long index) override;
  double moveOffset() const { return moveOffset_; }
  void setMoveOffset(double offset) override { moveOffset_ = offset; }
  std::shared_ptr<plat::View> carouselView() override { return shared_from_this(); }
  const std::optional<std::string>& productId() const { return productId_; }
  void setProductId(std::optional<std::string> id) { productId_ = std::move(id); }

  // Reads the catalogue entry at `index` (out of range: nothing).
  void loadImageList(long index);
  // Reads the pack document at `path` (empty: nothing). The result comes
  // back through the top screen as `loadCardFinished`.
  void loadxml(const std::string& path);
  // Shows the cards, or the error text over an empty strip.
  void loadCardFinished(const std::optional<std::string>& error) override;
  // Detaches every card view from its running picture load.
  void cancelImageLoading() override;

  const pose::VXCardList& getCardsArray() const;
  std::shared_ptr<pose::VXImageObject> getObjectByRow(int row) const;
  // Tells the top screen the counter for item `index` (-1 clears it).
  void changeCardIndex(int index);
  // "%d / %d" for item `index` of `count`, or nothing.
  static std::optional<std::string> counterText(int index, size_t count);

  // The error label while an error is shown, else null.
  const std::shared_ptr<plat::Label>& errorLabelIfShown() const { return errorLabel_; }
  bool isScrollingCards() const { return isScrolling_; }

  // Choosing: the pose picker selects the current card's pose, the store
  // screen acts on its pack.
  void selectCardFinisehd(VXSelectPoseViewController& picker);
  void downloadCard(VXCardCarouselStoreScreen& store);

  // Flights. `cardsFlyToBox` answers false when no card is there to fly.
  bool cardsFlyToBox() override;
  void cardsFlyFromBox();
  void addCardPopAnimation();

  // Data source.
  int numberOfItemsInCarousel(kit::Carousel&) override;
  std::optional<int> numberOfVisibleItemsInCarousel(kit::Carousel&) override;
  std::optional<int> numberOfPlaceholdersInCarousel(kit::Carousel&) override { return 0; }
  std::shared_ptr<plat::View> viewForItemAtIndex(kit::Carousel&, int index) override;
  // Delegate.
  std::optional<double> carouselItemWidth(kit::Carousel&) override { return kItemWidth; }
  std::optional<bool> carouselShouldWrap(kit::Carousel&) override { return false; }
  void carouselWillBeginDragging(kit::Carousel&) override { isScrolling_ = true; }
  void carouselWillBeginDecelerating(kit::Carousel&) override { isScrolling_ = true; }
  void carouselWillBeginScrollingAnimation(kit::Carousel&) override { isScrolling_ = true; }
  void carouselDidEndScrollingAnimation(kit::Carousel&) override;
  void didSelectItemAtIndex(kit::Carousel&, int index) override;
  void didTap(plat::GestureRecognizer& recognizer) override;
  // End of a flight into the box.
  void animationDidStop(plat::Animation& animation, bool finished) override;

 private:
  plat::Label& errorLabel();
  void removeErrorLabel();
  std::weak_ptr<plat::AnimationDelegate> weakDelegate();
  std::shared_ptr<pose::VXPackObject> packObject_;
  std::shared_ptr<plat::Label> errorLabel_;
  bool isScrolling_ = false;
  long packIndex_ = -1;
  double moveOffset_ = 0;
  std::optional<std::string> productId_;
};
