/*
 * Turns the steady and system clocks into double seconds, shares one SystemClock across the
 * process, and lets a VirtualClock move only forward.
 */
#include "platform/core/Clock.h"

#include <chrono>

namespace plat {

double SystemClock::now() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SystemClock::wallNow() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::shared_ptr<SystemClock> SystemClock::shared() {
  static auto clock = std::make_shared<SystemClock>();
  return clock;
}

void VirtualClock::setNow(double t) {
  double cur = now_.load();
  // A failed exchange reloads cur, so when calls race the latest time wins and time never goes
  // back.
  while (t > cur && !now_.compare_exchange_weak(cur, t)) {
  }
}

}  // namespace plat
