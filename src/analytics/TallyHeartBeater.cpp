#include "analytics/TallyHeartBeater.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

namespace analytics {

namespace {
std::mutex gMutex;
std::unique_ptr<TallyHeartBeater> gShared;
}  // namespace

TallyHeartBeater::~TallyHeartBeater() {
  if (timer_) timer_->invalidate();
}

TallyHeartBeater& TallyHeartBeater::createAndStartInstance(double interval) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (!gShared) {
    gShared = std::make_unique<TallyHeartBeater>(plat::RunLoop::main(), plat::NotificationCenter::defaultCenter());
    gShared->start(interval);
  }
  return *gShared;
}

TallyHeartBeater* TallyHeartBeater::instance() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gShared.get();
}

void TallyHeartBeater::cleanup() {
  std::lock_guard<std::mutex> lock(gMutex);
  gShared.reset();
}

void TallyHeartBeater::start(double interval) {
  if (timer_) timer_->invalidate();
  timer_ = loop_.scheduleTimer(interval, true, [this](plat::Timer&) { heartBeat(); });
}

void TallyHeartBeater::heartBeat() { center_.post(kNotification); }

}  // namespace analytics
