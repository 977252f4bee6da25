#pragma once
// Tap to focus on the camera preview: a tap sets the camera's focus and
// exposure point there; while the camera adjusts its focus a frame zooms in
// on the point and fades when it settles, and 3 s later focus and exposure
// return to the centre. The frame lives in the preview it is made for.
//
// Main thread. The preview owns it and outlives it; its observer, timer and
// animation endings hold it weakly.
#include <memory>
#include <string>

#include "platform/core/NotificationCenter.h"
#include "platform/gfx/Geometry.h"

namespace plat {
class CaptureDevice;
class ImageView;
class RunLoop;
class Timer;
class Value;
class View;
}  // namespace plat

namespace camera {

class VXFocusTap : public std::enable_shared_from_this<VXFocusTap> {
 public:
  // Adds the hidden focus frame to `preview`.
  static std::shared_ptr<VXFocusTap> create(plat::RunLoop& loop, plat::View& preview);
  ~VXFocusTap();

  // The camera device to focus and to watch; null lets the last one go.
  void setDevice(const std::shared_ptr<plat::CaptureDevice>& device);
  // `point` in the preview's points.
  void manualFocus(plat::Point point);
  void resetFocus();
  void cancelResetFocus();
  void showFocusAnimation();
  void hideFocusAnimation();
  // Observer of the device's "adjustingFocus" (main loop).
  void observeValueForKeyPath(const std::string& keyPath, const plat::Value& newValue);

  const std::shared_ptr<plat::ImageView>& focusView() const { return focusView_; }
  bool resetFocusPending() const { return resetFocusTimer_ != nullptr; }

 private:
  VXFocusTap(plat::RunLoop& loop, plat::View& preview);

  plat::RunLoop& loop_;
  plat::View& preview_;
  std::shared_ptr<plat::ImageView> focusView_;
  std::shared_ptr<plat::Timer> resetFocusTimer_;
  std::shared_ptr<plat::CaptureDevice> focusDevice_;
  plat::NotificationCenter::Token focusObserver_ = 0;
};

}  // namespace camera
