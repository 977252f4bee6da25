#pragma once
// One eye of the home mascot: an eyeball picture with a 25-point pupil that
// stares where it is told, an eyelid that blinks, and a bloodshot flash when
// a finger has poked it. Main thread.

#include <memory>

#include "platform/ui/ImageView.h"

namespace plat {
class Timer;
}

namespace app {

class VXHomeEye : public plat::ImageView {
 public:
  explicit VXHomeEye(std::shared_ptr<plat::Image> eyeball);
  ~VXHomeEye() override;

  const std::shared_ptr<plat::ImageView>& pupilView() const { return pupilView_; }
  // Moves the pupil by `stare` tilt units (12 points each) from the middle.
  void stareAt(plat::Point stare);
  // A blink: the lid closes over three frames and opens again.
  void twinkle();
  void twinkleEye();
  // Finger down: the lid closes and stays shut.
  void stabEye();
  // Finger up: the lid opens and the eye flashes bloodshot.
  void openEye();

  void touchesBegan(const plat::TouchSet& touches, const plat::Event& event) override;
  void touchesEnded(const plat::TouchSet& touches, const plat::Event& event) override;
  void touchesCancelled(const plat::TouchSet& touches, const plat::Event& event) override;

  // State, for tests.
  bool isLidTimerRunning() const { return twinkleTimer_ != nullptr; }
  int twinkleFrame() const { return twinkleFrame_; }
  int totalFrame() const { return totalFrame_; }
  const std::shared_ptr<plat::ImageView>& twinkleView() const { return twinkleView_; }
  const std::shared_ptr<plat::ImageView>& bloodView() const { return bloodView_; }

 private:
  void startLidTimer();
  void stopLidTimer();
  plat::ImageView& lid();
  std::shared_ptr<plat::ImageView> pupilView_;
  std::shared_ptr<plat::ImageView> twinkleView_;
  std::shared_ptr<plat::ImageView> bloodView_;
  std::shared_ptr<plat::Timer> twinkleTimer_;
  int twinkleFrame_ = 0;
  int totalFrame_ = 0;
  bool touchEye_ = false;
};

}  // namespace app
