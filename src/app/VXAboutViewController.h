#pragma once
// The about screen: the watermark artwork, the version line and the credits,
// in a scrolling area, with a back button. Main thread.

#include <memory>

#include "kit/VXViewController.h"

namespace plat {
class Label;
class ScrollView;
}

namespace kit {
class VXZoomButton;
}  // namespace kit

namespace app {


class VXAboutViewController : public kit::VXViewController {
 public:
  void loadView() override;

  // The credits below the version line.
  static const char* credits();

  const std::shared_ptr<plat::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<plat::Label>& label() const { return label_; }

 private:
  std::shared_ptr<plat::ScrollView> scrollView_;
  std::shared_ptr<plat::Label> label_;
  std::shared_ptr<kit::VXZoomButton> backbt_;
};

}  // namespace app
