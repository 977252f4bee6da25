#pragma once
// The strip of the sixteen colour-filter icons on the camera screen. Tapping
// an icon marks it chosen (the plain filter swaps its own icon, the others
// get a frame laid over them) and tells its delegate (the camera screen) to
// switch the live filter. Main thread.
#include <functional>
#include <memory>

#include "camera/VXLook.h"
#include "platform/ui/ScrollView.h"

namespace plat {
class ImageView;
}
namespace kit {
class VXPopupButton;
}

namespace camera {

class VXFliterScrollViewDelegate;

class VXFliterScrollView : public plat::ScrollView {
 public:
  static constexpr int kFilterCount = VXLook::kCount;
  static constexpr long kTagBase = 100;

  VXFliterScrollView(const plat::Rect& frame, int index);

  // Held weakly; told each chosen filter.
  void setDelegate(std::weak_ptr<VXFliterScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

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

  std::weak_ptr<VXFliterScrollViewDelegate> delegate_;
  int curFilterIndex_;
  std::shared_ptr<plat::ImageView> selectedImageView_;
};

}  // namespace camera
