#pragma once
// The camera's hold-to-count self-timer: a 0.6 s hold on the shutter arms it
// at 3, holding on counts up (faster and faster) to at most 10, letting go
// counts down once a second and fires at 0. The digits float over the
// screen between the two bars, turned with the phone. It knows nothing of
// capture: when the countdown ends while armed it calls `fired` and the
// screen decides whether a photo can be taken.
//
// Main thread: its timers run on the loop it is given and hold it weakly.
#include <functional>
#include <memory>

namespace plat {
class RunLoop;
class Timer;
class View;
}  // namespace plat

namespace camera {

class VXiOS7DownNumber;

class VXSelfTimer : public std::enable_shared_from_this<VXSelfTimer> {
 public:
  // What the timer asks of the screen; every member must be set.
  struct Host {
    std::function<bool()> locked;              // the pose is behind the rate gate: a hold never arms
    std::function<void()> fired;               // the countdown reached 0 while armed
    std::function<double()> bottomBarTop;      // the digits rise from here...
    std::function<double()> topBarBottom;      // ...towards here
    std::function<int()> orientation;          // 1 portrait, 3 and 4 landscape: the digits turn with it
  };

  // Digits are added to `canvas`, held weakly.
  static std::shared_ptr<VXSelfTimer> create(plat::RunLoop& loop, const std::shared_ptr<plat::View>& canvas, Host host);
  ~VXSelfTimer();

  // Touch down on the shutter: stops any count and starts the hold detector.
  void takePhotoDown();
  // Letting go (inside or outside the shutter) while armed: the countdown.
  void takePhotoUp();
  void longpressTake();
  void startDownCount();
  void addDownCount();
  void reduceDownCount();
  // Back to idle: timers cancelled, digits removed.
  void stopDownCount();

  bool downCountState() const { return downCountState_; }
  int downCountLeftTime() const { return downCountLeftTime_; }
  const std::shared_ptr<VXiOS7DownNumber>& currentNumber() const { return currentNumber_; }

 private:
  VXSelfTimer(plat::RunLoop& loop, const std::shared_ptr<plat::View>& canvas, Host host);
  std::shared_ptr<plat::Timer> timer(double seconds, bool repeats, void (VXSelfTimer::*step)());
  static void cancel(std::shared_ptr<plat::Timer>& timer);
  void showDigit(int count);
  double digitTop(int count) const;

  plat::RunLoop& loop_;
  std::weak_ptr<plat::View> canvas_;
  Host host_;
  bool downCountState_ = false;
  int downCountLeftTime_ = 0;
  std::shared_ptr<plat::Timer> longpressTimer_, upCountTimer_, downCountTimer_;
  std::shared_ptr<VXiOS7DownNumber> currentNumber_, nextNumber_;
};

}  // namespace camera
