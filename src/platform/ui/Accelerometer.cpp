#include "platform/ui/Accelerometer.h"

#include "platform/core/OperationQueue.h"

namespace plat {

AccelerometerSource& AccelerometerSource::shared() {
  static AccelerometerSource source;
  return source;
}

void AccelerometerSource::setAcceleration(Acceleration a) {
  std::lock_guard<std::mutex> lock(mutex_);
  value_ = a;
}

Acceleration AccelerometerSource::acceleration() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return value_;
}

MotionManager::~MotionManager() { stopAccelerometerUpdates(); }

AccelerometerData MotionManager::accelerometerData() const {
  return {AccelerometerSource::shared().acceleration(), RunLoop::main().now()};
}

void MotionManager::startAccelerometerUpdates(std::shared_ptr<OperationQueue> queue, Handler handler) {
  stopAccelerometerUpdates();
  queue_ = std::move(queue);
  std::weak_ptr<OperationQueue> weakQueue = queue_;
  timer_ = RunLoop::main().scheduleTimer(interval_, true, [weakQueue, handler](Timer&) {
    AccelerometerData data{AccelerometerSource::shared().acceleration(), RunLoop::main().now()};
    auto q = weakQueue.lock();
    if (!q) return;
    // On a virtual clock (headless scripts, tests) time moves only when the
    // script says so, and a sample handled on another thread would land at
    // whatever script time that thread reaches it. There the handler runs
    // here, at the sample's own time, so one script always gives one picture.
    if (RunLoop::main().clock().isVirtual()) handler(&data, nullptr);
    else q->addOperation([handler, data] { handler(&data, nullptr); });
  });
}

void MotionManager::stopAccelerometerUpdates() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  queue_.reset();
}

}  // namespace plat
