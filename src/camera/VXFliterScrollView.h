#pragma once
// The strip of the sixteen colour-filter icons on the camera screen. Tapping
// an icon marks it chosen (the plain filter swaps its own icon, the others
// get a frame laid over them) and asks the camera screen, when it is the top
// screen, to switch the live filter. Main thread.
#include <functional>
#include <memory>

#include "platform/ui/ScrollView.h"

namespace plat {
class ImageView;
}
namespace kit {
class VXPopupButton;
}

namespace camera {

class VXFliterScrollView : public plat::ScrollView {
 public:
  static constexpr int kFilterCount = 16;
  static constexpr long kTagBase = 100;

  VXFliterScrollView(const plat::Rect& frame, int index);

  // The icon of filter i (0..15).
  static const char* iconName(int index);

  void selectNormalFilter(kit::VXPopupButton& button);
  void selectFilter(kit::VXPopupButton& button);
  void addSelectIcon(plat::View& button);
  void showAnimation();
  void showItemAnimation(plat::View& view, int index);

  int curFilterIndex() const { return curFilterIndex_; }
  const std::shared_ptr<plat::ImageView>& selectedImageView() const { return selectedImageView_; }
  kit::VXPopupButton& button(int index) const;

 private:
  void addFilterViews();
  void notifyCamera() const;

  int curFilterIndex_;
  std::shared_ptr<plat::ImageView> selectedImageView_;
};

}  // namespace camera
