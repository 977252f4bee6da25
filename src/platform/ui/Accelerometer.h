#pragma once
// The accelerometer: a source of the device's acceleration in g (still by
// default: lying flat, z = -1), set by the window's mouse tilt, a script's
// "tilt" or a test; and a motion manager that samples it at an interval on
// the main loop and hands each sample to a handler on an operation queue (on
// a virtual clock: at once, on the main loop).

#include <functional>
#include <memory>
#include <mutex>

#include "platform/core/Error.h"
#include "platform/core/RunLoop.h"

namespace plat {

class OperationQueue;

struct Acceleration {
  double x = 0, y = 0, z = -1;
};

struct AccelerometerData {
  Acceleration acceleration;
  double timestamp = 0;
};

class AccelerometerSource {
 public:
  static AccelerometerSource& shared();
  // Thread-safe.
  void setAcceleration(Acceleration a);
  Acceleration acceleration() const;

 private:
  mutable std::mutex mutex_;
  Acceleration value_;
};

class MotionManager {
 public:
  using Handler = std::function<void(const AccelerometerData* data, const Error* error)>;
  MotionManager() = default;
  ~MotionManager();
  MotionManager(const MotionManager&) = delete;
  MotionManager& operator=(const MotionManager&) = delete;

  bool isAccelerometerAvailable() const { return true; }
  bool isAccelerometerActive() const { return timer_ != nullptr; }
  double accelerometerUpdateInterval() const { return interval_; }
  void setAccelerometerUpdateInterval(double s) { interval_ = s > 0 ? s : interval_; }
  // Samples every interval; `handler` runs on `queue` (kept alive while
  // updating), or on the main loop when its clock is virtual.
  void startAccelerometerUpdates(std::shared_ptr<OperationQueue> queue, Handler handler);
  void stopAccelerometerUpdates();
  // The latest sample (what the phone's `accelerometerData` property holds).
  AccelerometerData accelerometerData() const;

 private:
  double interval_ = 0.1;
  std::shared_ptr<Timer> timer_;
  std::shared_ptr<OperationQueue> queue_;
};

}  // namespace plat
