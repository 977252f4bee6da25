#pragma once
// What the store's pack carousels tell the store screen that owns them: the
// centred entry's title, description and purchase state, and the moves
// between the big row, the small row and the pack's cards. The carousels
// tell their owner only while it is the top screen; what they would say
// while another screen is on top is dropped. Main thread only.

#include <optional>
#include <string>

namespace store {

class VXPackCarouselOwner {
 public:
  virtual ~VXPackCarouselOwner() = default;
  // True while the owner is the screen on top.
  virtual bool isTopScreen() const = 0;
  virtual void changeTitle(const std::string& text) = 0;
  virtual void changeDetail(const std::string& text) = 0;
  virtual void changePurchaseStatus(const std::optional<std::string>& status, long packIndex) = 0;
  virtual void switchPacklist(long index) = 0;
  virtual void boxChangeToSmallFinishedAnimation() = 0;
  virtual void showPackCards(long index) = 0;
  virtual void switchToBigPackList(long index) = 0;
};

}  // namespace store
