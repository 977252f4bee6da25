#pragma once
// Layer animations measured on the main run loop's clock: a basic animation
// (from / to / by) and a keyframe animation (values, key times and a timing
// curve per segment) of one layer property named by a key path ("position",
// "position.x", "position.y", "bounds", "bounds.size", "opacity",
// "transform", "transform.scale", "transform.rotation.z", "backgroundColor",
// ...). Adding an animation to a layer stores a copy; the copy is what
// `animationForKey` returns and what the delegate is told about.

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AnimationValue.h"
#include "platform/ui/TimingFunction.h"

namespace plat {

class Animation;

enum class FillMode : int { Removed = 0, Forwards = 1, Backwards = 2, Both = 3 };

// Told when an animation stops: `finished` is false when it was removed or
// replaced before its end. Held weakly by the animation.
class AnimationDelegate {
 public:
  virtual ~AnimationDelegate() = default;
  virtual void animationDidStop(Animation& animation, bool finished) = 0;
};

class Animation {
 public:
  // A repeat count that never ends.
  static constexpr double kRepeatForever = HUGE_VAL;
  static constexpr double kDefaultDuration = 0.25;

  virtual ~Animation() = default;
  virtual std::shared_ptr<Animation> clone() const = 0;

  double duration() const { return duration_; }
  void setDuration(double d) { duration_ = d; }
  // Absolute time on the main loop's clock; 0 means "when added".
  double beginTime() const { return beginTime_; }
  void setBeginTime(double t) { beginTime_ = t; }
  const std::optional<TimingFunction>& timingFunction() const { return timing_; }
  void setTimingFunction(std::optional<TimingFunction> f) { timing_ = std::move(f); }
  double repeatCount() const { return repeatCount_; }
  void setRepeatCount(double n) { repeatCount_ = n; }
  bool autoreverses() const { return autoreverses_; }
  void setAutoreverses(bool a) { autoreverses_ = a; }
  double speed() const { return speed_; }
  void setSpeed(double s) { speed_ = s; }
  FillMode fillMode() const { return fillMode_; }
  void setFillMode(FillMode m) { fillMode_ = m; }
  bool isRemovedOnCompletion() const { return removedOnCompletion_; }
  void setRemovedOnCompletion(bool r) { removedOnCompletion_ = r; }
  std::shared_ptr<AnimationDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AnimationDelegate> d) { delegate_ = std::move(d); }
  // Called after the delegate when the animation stops (view animations use it).
  using StopHandler = std::function<void(Animation&, bool finished)>;
  void setStopHandler(StopHandler h) { stopHandler_ = std::move(h); }

  double effectiveDuration() const { return duration_ > 0 ? duration_ : kDefaultDuration; }
  // Length of all repeats (and reversals), in the animation's own time.
  double activeDuration() const;
  // Clock time at which the animation ends (infinite for endless repeats).
  double endTime() const;
  // Eased fraction 0..1 at clock time `now`, or nothing when the animation
  // has no effect then (before its start or after its end without fill).
  std::optional<double> progressAt(double now) const;

  // Tells the delegate and the stop handler; runs on the main loop.
  void notifyStop(bool finished);

 private:
  double duration_ = 0;
  double beginTime_ = 0;
  std::optional<TimingFunction> timing_;
  double repeatCount_ = 0;
  bool autoreverses_ = false;
  double speed_ = 1;
  FillMode fillMode_ = FillMode::Removed;
  bool removedOnCompletion_ = true;
  std::weak_ptr<AnimationDelegate> delegate_;
  StopHandler stopHandler_;
};

// An animation of one property of a layer.
class PropertyAnimation : public Animation {
 public:
  const std::string& keyPath() const { return keyPath_; }
  void setKeyPath(std::string k) { keyPath_ = std::move(k); }
  // The property's value at eased fraction `f`; `current` is the value the
  // property has before this animation (the model value or an earlier animation's).
  virtual AnimationValue valueAt(double f, const AnimationValue& current) const = 0;

 protected:
  explicit PropertyAnimation(std::string keyPath) : keyPath_(std::move(keyPath)) {}

 private:
  std::string keyPath_;
};

class BasicAnimation : public PropertyAnimation {
 public:
  explicit BasicAnimation(std::string keyPath) : PropertyAnimation(std::move(keyPath)) {}
  static std::shared_ptr<BasicAnimation> make(std::string keyPath) {
    return std::make_shared<BasicAnimation>(std::move(keyPath));
  }
  std::shared_ptr<Animation> clone() const override { return std::make_shared<BasicAnimation>(*this); }

  const std::optional<AnimationValue>& fromValue() const { return from_; }
  void setFromValue(std::optional<AnimationValue> v) { from_ = std::move(v); }
  const std::optional<AnimationValue>& toValue() const { return to_; }
  void setToValue(std::optional<AnimationValue> v) { to_ = std::move(v); }
  const std::optional<AnimationValue>& byValue() const { return by_; }
  void setByValue(std::optional<AnimationValue> v) { by_ = std::move(v); }

  AnimationValue valueAt(double f, const AnimationValue& current) const override;

 private:
  std::optional<AnimationValue> from_, to_, by_;
};

class KeyframeAnimation : public PropertyAnimation {
 public:
  explicit KeyframeAnimation(std::string keyPath) : PropertyAnimation(std::move(keyPath)) {}
  static std::shared_ptr<KeyframeAnimation> make(std::string keyPath) {
    return std::make_shared<KeyframeAnimation>(std::move(keyPath));
  }
  std::shared_ptr<Animation> clone() const override { return std::make_shared<KeyframeAnimation>(*this); }

  const std::vector<AnimationValue>& values() const { return values_; }
  void setValues(std::vector<AnimationValue> v) { values_ = std::move(v); }
  // One time (0..1) per value; empty spaces the values evenly. Before the
  // first key time the first value holds, after the last the last.
  const std::vector<double>& keyTimes() const { return keyTimes_; }
  void setKeyTimes(std::vector<double> t) { keyTimes_ = std::move(t); }
  // One curve per segment (values - 1); empty means linear segments.
  const std::vector<TimingFunction>& timingFunctions() const { return timingFunctions_; }
  void setTimingFunctions(std::vector<TimingFunction> f) { timingFunctions_ = std::move(f); }

  AnimationValue valueAt(double f, const AnimationValue& current) const override;

 private:
  std::vector<AnimationValue> values_;
  std::vector<double> keyTimes_;
  std::vector<TimingFunction> timingFunctions_;
};

// A cross-fade of a layer's whole content: added to a layer, it keeps a
// picture of what the layer showed at that moment and fades from it to the
// layer's current content over its duration (the phone's "fade" transition).
class TransitionAnimation : public Animation {
 public:
  static std::shared_ptr<TransitionAnimation> make() { return std::make_shared<TransitionAnimation>(); }
  std::shared_ptr<Animation> clone() const override { return std::make_shared<TransitionAnimation>(*this); }
  const std::string& type() const { return type_; }

 private:
  std::string type_ = "fade";
};

}  // namespace plat
