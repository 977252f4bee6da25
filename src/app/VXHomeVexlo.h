#pragma once
// The home screen's mascot: a face with eleven eyes whose pupils follow the
// tilt of the device, a slow breathing scale, swaying outer eyes, a drop of
// saliva that falls every ten seconds, random blinks and, now and then, an
// octopus swimming across the screen that every pupil follows.
//
// Main thread, except the accelerometer handler, which only stores the
// latest sample (atomically) for the 0.03 s pupil timer to read.

#include <array>
#include <atomic>
#include <memory>

#include "app/VXHomeVexloGeometry.h"
#include "app/VXMascotRandom.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"

namespace plat {
class MotionManager;
class Timer;
}

namespace app {

class VXHomeEye;

class VXHomeVexlo : public plat::ImageView, public plat::AnimationDelegate {
 public:
  // `seed` feeds the random source; the program passes the wall-clock seed.
  VXHomeVexlo(std::shared_ptr<plat::Image> face, uint32_t seed);
  ~VXHomeVexlo() override;

  void startAnimation();
  void stopAnimation();
  void salivaDrop();
  void startMotionAccelerometer();
  void stopMotionAccelerometer();
  void rotateEyeball();
  void showOctopus();
  void twinkleOneEye();
  void animationDidStop(plat::Animation& animation, bool finished) override;

  // The accelerometer's handler: the latest sample in g.
  void setAcceleration(double x, double y, double z);

  // Parts, for tests.
  const std::array<std::shared_ptr<VXHomeEye>, kMascotEyeCount>& eyes() const { return eyes_; }
  const std::shared_ptr<plat::ImageView>& octopusView() const { return octopusView_; }
  const std::shared_ptr<plat::ImageView>& dropView() const { return dropView_; }
  bool isOctopusPending() const { return octopusTimer_ != nullptr; }
  bool isBlinkPending() const { return twinkleTimer_ != nullptr; }
  bool isFollowingTilt() const { return motionTimer_ != nullptr; }

 private:
  std::shared_ptr<plat::AnimationDelegate> selfAsDelegate();
  void scheduleOctopus();
  void scheduleBlink();
  void resetDrop();
  std::array<std::shared_ptr<VXHomeEye>, kMascotEyeCount> eyes_;
  std::shared_ptr<plat::ImageView> octopusView_;
  std::shared_ptr<plat::ImageView> salivaView_;
  std::shared_ptr<plat::ImageView> dropView_;
  std::shared_ptr<plat::Timer> octopusTimer_;
  std::shared_ptr<plat::Timer> twinkleTimer_;
  std::shared_ptr<plat::Timer> motionTimer_;
  // The latest sample, shared with the accelerometer handler (which runs on
  // its own queue and may outlive this view by one sample).
  struct Sample {
    std::atomic<double> x{0}, y{0}, z{0};
  };
  std::shared_ptr<Sample> sample_ = std::make_shared<Sample>();
  std::unique_ptr<plat::MotionManager> motionManager_;
  VXMascotRandom random_;
};

}  // namespace app
