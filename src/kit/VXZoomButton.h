#pragma once
// A button that, while held, shows a yellow tint in the shape of its
// background image and plays the squash-and-stretch; on release or cancel it
// snaps back at once. Main thread only.

#include <memory>

#include "kit/VXButton.h"

namespace plat {
class ImageView;
}

namespace kit {

class VXZoomButton : public VXButton {
 public:
  explicit VXZoomButton(const plat::Rect& frame = plat::Rect());

  void touchesBegan(const plat::TouchSet& touches, const plat::Event& event) override;
  void touchesEnded(const plat::TouchSet& touches, const plat::Event& event) override;
  void touchesCancelled(const plat::TouchSet& touches, const plat::Event& event) override;

  // The tint shown while held; null otherwise.
  const std::shared_ptr<plat::ImageView>& maskView() const { return maskView_; }

 protected:
  // The view the tint goes above: the button's title view.
  virtual plat::View* titleView();
  // Back to rest at once: no squash, no tint.
  void release();

 private:
  std::shared_ptr<plat::ImageView> maskView_;
};

}  // namespace kit
