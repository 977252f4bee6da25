/*
 * Drives a callback from a repeating run-loop timer that fires every 1/60 s. Each tick counts
 * toward the frame interval and stamps the loop's time before calling. The timer captures the link
 * only weakly, so dropping the last shared pointer ends the calls. The destructor and `invalidate`
 * both stop the timer.
 */
#include "platform/ui/DisplayLink.h"

namespace plat {

std::shared_ptr<DisplayLink> DisplayLink::create(Callback callback) {
  return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(callback)));
}

DisplayLink::~DisplayLink() {
  if (timer_) timer_->invalidate();
}

void DisplayLink::addToRunLoop(RunLoop& loop) {
  if (!valid_ || timer_) return;
  // The timer captures only a weak reference. A link no longer owned elsewhere therefore stops
  // being called.
  std::weak_ptr<DisplayLink> self = weak_from_this();
  timer_ = loop.scheduleTimer(kFrameDuration, true, [self, &loop](Timer&) {
    auto link = self.lock();
    if (!link || !link->valid_ || link->paused_) return;
    // With interval 3, ticks one and two return early and the third resets the counter and calls,
    // giving a 20 Hz callback.
    if (++link->counter_ < link->interval_) return;
    link->counter_ = 0;
    link->timestamp_ = loop.now();
    auto cb = link->callback_;  // the callback may invalidate the link
    if (cb) cb(*link);
  });
}

void DisplayLink::invalidate() {
  valid_ = false;
  callback_ = nullptr;
  if (timer_) timer_->invalidate();
  timer_.reset();
}

}  // namespace plat
