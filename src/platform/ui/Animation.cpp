/*
 * Timing and value math for layer animations. `activeDuration` and `endTime` give an animation's
 * total length. `progressAt` maps a clock time to an eased fraction through speed, repeats,
 * autoreversal and fill mode. The `valueAt` overrides then turn that fraction into a property
 * value with `interpolate` and `addValues`.
 */
#include "platform/ui/Animation.h"

#include <algorithm>

namespace plat {

// A repeat count of zero or less counts as one cycle, and a speed of zero or less as 1. Example:
// duration 2, repeat 1.5, autoreverse, speed 2 gives 2 * 1.5 * 2 / 2 = 3 seconds of clock time.
double Animation::activeDuration() const {
  double cycles = repeatCount_ > 0 ? repeatCount_ : 1.0;
  // Endless repeats return infinity before any multiplication.
  if (std::isinf(cycles)) return HUGE_VAL;
  return effectiveDuration() * cycles * (autoreverses_ ? 2.0 : 1.0) / (speed_ > 0 ? speed_ : 1.0);
}

double Animation::endTime() const { return beginTime_ + activeDuration(); }

std::optional<double> Animation::progressAt(double now) const {
  double d = effectiveDuration();
  // `t` and `active` are both in the animation's own time: clock time scaled by speed.
  double t = (now - beginTime_) * (speed_ > 0 ? speed_ : 1.0);
  double active = activeDuration() * (speed_ > 0 ? speed_ : 1.0);
  double local;
  if (t < 0) {
    if (fillMode_ != FillMode::Backwards && fillMode_ != FillMode::Both) return std::nullopt;
    local = 0;
  } else if (t >= active) {
    if (fillMode_ != FillMode::Forwards && fillMode_ != FillMode::Both) return std::nullopt;
    // Where the last cycle stopped: its end, or part-way for a fractional count.
    double cycleLen = autoreverses_ ? 2 * d : d;
    double rem = std::fmod(active, cycleLen);
    double inCycle = rem == 0 ? cycleLen : rem;
    // With autoreverse, the second half of a cycle runs back, so inCycle 1.5 of a 2 cycle gives
    // 0.5.
    local = autoreverses_ ? (inCycle <= d ? inCycle / d : (2 * d - inCycle) / d) : inCycle / d;
  } else {
    double cycleLen = autoreverses_ ? 2 * d : d;
    double inCycle = std::fmod(t, cycleLen);
    local = autoreverses_ && inCycle > d ? (2 * d - inCycle) / d : inCycle / d;
  }
  // The raw fraction is clamped before the timing curve eases it.
  local = std::clamp(local, 0.0, 1.0);
  return timing_ ? timing_->evaluate(local) : local;
}

void Animation::notifyStop(bool finished) {
  if (auto d = delegate_.lock()) d->animationDidStop(*this, finished);
  if (stopHandler_) {
    // The handler may drop the last reference to this animation.
    StopHandler h = stopHandler_;
    h(*this, finished);
  }
}

// Precedence is from+to, then from+by, then by+to. A lone `from` runs to `current`, a lone `to`
// runs from `current`, and a lone `by` runs from `current` to `current` + `by`. With none set, the
// result is `current`.
AnimationValue BasicAnimation::valueAt(double f, const AnimationValue& current) const {
  AnimationValue from = current, to = current;
  if (from_ && to_) {
    from = *from_;
    to = *to_;
  } else if (from_ && by_) {
    from = *from_;
    to = addValues(*from_, *by_);
  } else if (by_ && to_) {
    // Computes `to` - `by` as an extrapolation. With `to` 10 and `by` 3, this is interpolate(10,
    // 13, -1) = 10 + 3 * -1 = 7.
    from = interpolate(*to_, addValues(*to_, *by_), -1.0);
    to = *to_;
  } else if (from_) {
    from = *from_;
  } else if (to_) {
    to = *to_;
  } else if (by_) {
    to = addValues(current, *by_);
  }
  // A value of another kind leaves the property as it is instead of reaching `interpolate`'s
  // assertion.
  if (from.index() != current.index() || to.index() != current.index()) return current;
  return interpolate(from, to, f);
}

// Example: three values and no key times give times 0, 0.5 and 1. At f = 0.75 the loop stops at
// segment 1, and local is (0.75 - 0.5) / 0.5 = 0.5.
AnimationValue KeyframeAnimation::valueAt(double f, const AnimationValue& current) const {
  size_t n = values_.size();
  if (n == 0) return current;
  for (const auto& v : values_)
    if (v.index() != current.index()) return current;
  if (n == 1) return values_[0];
  std::vector<double> times = keyTimes_;
  if (times.size() != n) {
    times.resize(n);
    for (size_t i = 0; i < n; ++i) times[i] = double(i) / double(n - 1);
  }
  if (f <= times.front()) return values_.front();
  if (f >= times.back()) return values_.back();
  size_t i = 0;
  while (i + 2 < n && f >= times[i + 1]) ++i;
  double span = times[i + 1] - times[i];
  // A zero-length segment jumps straight to its end value.
  double local = span > 0 ? (f - times[i]) / span : 1.0;
  // Segments beyond the supplied timing functions stay linear.
  if (i < timingFunctions_.size()) local = timingFunctions_[i].evaluate(local);
  return interpolate(values_[i], values_[i + 1], local);
}

}  // namespace plat
