#pragma once
// A callback once per screen refresh (60 Hz) on a run loop, as the phone's
// display link: `timestamp` is the time of the frame being prepared.

#include <functional>
#include <memory>

#include "platform/core/RunLoop.h"

namespace plat {

class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
 public:
  static constexpr double kFrameDuration = 1.0 / 60.0;
  using Callback = std::function<void(DisplayLink&)>;

  static std::shared_ptr<DisplayLink> create(Callback callback);
  ~DisplayLink();

  // Starts calling on `loop` (one loop at a time).
  void addToRunLoop(RunLoop& loop);
  // Stops for good and drops the callback.
  void invalidate();
  bool isValid() const { return valid_; }
  bool isPaused() const { return paused_; }
  void setPaused(bool p) { paused_ = p; }
  // Calls every N-th refresh.
  int frameInterval() const { return interval_; }
  void setFrameInterval(int n) { interval_ = n < 1 ? 1 : n; }
  double timestamp() const { return timestamp_; }
  double duration() const { return kFrameDuration * interval_; }

 private:
  explicit DisplayLink(Callback cb) : callback_(std::move(cb)) {}
  Callback callback_;
  std::shared_ptr<Timer> timer_;
  bool valid_ = true, paused_ = false;
  int interval_ = 1, counter_ = 0;
  double timestamp_ = 0;
};

}  // namespace plat
