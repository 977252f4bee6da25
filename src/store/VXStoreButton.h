#pragma once
// The home screen's store button: the large outlined button with a "new"
// badge over its top-right corner while the catalogue has changed since the
// user last saw it, and a hidden long press: held for 3 s it asks the home
// screen (when that is the top screen) for the review catalogue, and the
// release that follows plays nothing and sends no action. The badge exists
// only while shown; its state lives in the catalogue's user defaults, not
// here. Main thread only.

#include <memory>

#include "kit/VXBorderButton.h"

namespace plat {
class ImageView;
class Timer;
}  // namespace plat
namespace kit {
class OutlineLabel;
}

namespace store {

class VXStoreButton : public kit::VXBorderButton {
 public:
  static constexpr double kLongPressDelay = 3.0;
  static constexpr const char* kBadgePulseKey = "imageView";

  explicit VXStoreButton(const plat::Rect& frame = plat::Rect());
  ~VXStoreButton() override;

  // Shows the badge (pulsing it when `animated`) or removes it.
  void showNewMark(bool show, bool animated);
  // The badge picture and text, made together on first use.
  const std::shared_ptr<plat::ImageView>& newImageView();
  const std::shared_ptr<kit::OutlineLabel>& newLable();
  // The badge while shown; null otherwise.
  const std::shared_ptr<plat::ImageView>& newImageViewIfMade() const { return newImageView_; }
  const std::shared_ptr<kit::OutlineLabel>& newLableIfMade() const { return newLable_; }
  bool isLongPress() const { return isLongPress_; }
  bool hasLongPressTimer() const { return longPressTimer_ != nullptr; }

  void touchesBegan(const plat::TouchSet& touches, const plat::Event& event) override;
  void touchesEnded(const plat::TouchSet& touches, const plat::Event& event) override;
  void touchesCancelled(const plat::TouchSet& touches, const plat::Event& event) override;
  void longPressCallback();

 private:
  void dropTimer();
  std::shared_ptr<plat::ImageView> newImageView_;
  std::shared_ptr<kit::OutlineLabel> newLable_;
  std::shared_ptr<plat::Timer> longPressTimer_;
  bool isLongPress_ = false;
};

}  // namespace store
