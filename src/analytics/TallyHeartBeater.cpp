/*
 * Keeps one process-wide heart beater behind a mutex. Creating it starts a repeating timer on the
 * main run loop, and each firing posts kNotification on the default center. The timer callback
 * captures this, so the destructor invalidates the timer before the object goes away.
 */
#include "analytics/TallyHeartBeater.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

namespace analytics {

namespace {
std::mutex gHeartBeaterMutex;
std::unique_ptr<TallyHeartBeater> gSharedHeartBeater;
}  // namespace

TallyHeartBeater::~TallyHeartBeater() {
  if (timer_) timer_->invalidate();
}

TallyHeartBeater& TallyHeartBeater::createAndStartInstance(double interval) {
  std::lock_guard<std::mutex> lock(gHeartBeaterMutex);
  if (!gSharedHeartBeater) {
    gSharedHeartBeater = std::make_unique<TallyHeartBeater>(plat::RunLoop::main(), plat::NotificationCenter::defaultCenter());
    gSharedHeartBeater->start(interval);
  }
  return *gSharedHeartBeater;
}

TallyHeartBeater* TallyHeartBeater::instance() {
  std::lock_guard<std::mutex> lock(gHeartBeaterMutex);
  return gSharedHeartBeater.get();
}

void TallyHeartBeater::cleanup() {
  std::lock_guard<std::mutex> lock(gHeartBeaterMutex);
  gSharedHeartBeater.reset();
}

void TallyHeartBeater::start(double interval) {
  // Invalidating first keeps at most one timer firing for each beater.
  if (timer_) timer_->invalidate();
  timer_ = loop_.scheduleTimer(interval, true, [this](plat::Timer&) { heartBeat(); });
}

void TallyHeartBeater::heartBeat() { center_.post(kNotification); }

}  // namespace analytics
