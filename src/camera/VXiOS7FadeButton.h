#pragma once
// A button that fades to half opacity while pressed instead of darkening its
// image. No screen uses it yet; it is kept complete. Main thread.
#include "platform/ui/Button.h"

namespace camera {

class VXiOS7FadeButton : public plat::Button {
 public:
  explicit VXiOS7FadeButton(const plat::Rect& frame = plat::Rect());
  void touchesBegan(const plat::TouchSet& touches, const plat::Event& event) override;
  void touchesEnded(const plat::TouchSet& touches, const plat::Event& event) override;
  void touchesCancelled(const plat::TouchSet& touches, const plat::Event& event) override;

 private:
  void fadeTo(double alpha);
};

}  // namespace camera
