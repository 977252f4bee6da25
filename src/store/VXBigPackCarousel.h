#pragma once
// The store screen's row of large pack boxes while browsing. It shows a
// loading text until the catalogue has entries and the error text of a
// failed load; it keeps the screen's title, description and action button
// in step with the centred box, opens the centred box when it is tapped,
// and shrinks the boxes towards the small row when a pack opens. Main
// thread only.

#include <memory>
#include <optional>
#include <string>

#include "store/VXPackCarousel.h"

namespace plat {
class Label;
}

namespace store {

class VXBigPackCarousel : public VXPackCarousel {
 public:
  static constexpr double kItemWidth = 200;
  static constexpr double kNeighbourShift = 80;

  // Makes the carousel and, unless the catalogue is ready, shows the loading
  // text (and starts the catalogue's download when it has no document).
  // Reports to `owner` from the start (filling the carousel already reports).
  static std::shared_ptr<VXBigPackCarousel> create(const plat::Rect& frame, std::weak_ptr<VXPackCarouselOwner> owner = {});
  explicit VXBigPackCarousel(const plat::Rect& frame);
  ~VXBigPackCarousel() override;

  plat::Label& loadingLabel();
  plat::Label& errorLabel();
  const std::shared_ptr<plat::Label>& loadingLabelIfShown() const { return loadingLabel_; }
  const std::shared_ptr<plat::Label>& errorLabelIfShown() const { return errorLabel_; }
  void removeActivity();
  // The user has seen the catalogue: its Last-Modified becomes the seen one
  // and the home screen's "new" mark goes.
  void notifyHideNewMark();
  void parseStoreXmlFinished(const std::optional<std::string>& error);
  void changeIndex() override;
  // Title, description and action of the centred entry.
  void refreshScreen();
  void changeProductMessage();
  void shakeBoxAnimation();
  void switchPackList(long index);
  void moveToSmallBoxAnimation(double dy);

  int numberOfItemsInCarousel(kit::Carousel& carousel) override;
  std::shared_ptr<plat::View> viewForItemAtIndex(kit::Carousel&, int index) override;
  std::optional<double> carouselItemWidth(kit::Carousel&) override { return kItemWidth; }
  void didSelectItemAtIndex(kit::Carousel&, int index) override;
  void animationDidStop(plat::Animation& animation, bool finished) override;

 private:
  std::shared_ptr<plat::Label> makeLabel(int lines);
  std::shared_ptr<plat::Label> loadingLabel_;
  std::shared_ptr<plat::Label> errorLabel_;
};

}  // namespace store
