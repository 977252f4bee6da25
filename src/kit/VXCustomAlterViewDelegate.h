#pragma once
// Hears which button closed a modal alert.

namespace kit {

class VXCustomAlterView;

class VXCustomAlterViewDelegate {
 public:
  virtual ~VXCustomAlterViewDelegate() = default;
  // 0 for the first button, 1 for the second; sent once the alert has gone.
  virtual void customAlertView(VXCustomAlterView& alert, int clickedButtonAtIndex) = 0;
};

}  // namespace kit
