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
    if (auto q = weakQueue.lock()) q->addOperation([handler, data] { handler(&data, nullptr); });
  });
}

void MotionManager::stopAccelerometerUpdates() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  queue_.reset();
}

}  // namespace plat
