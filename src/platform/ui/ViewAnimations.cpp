// View block animations. An open block collects every animatable change made
// to a view and turns each into a basic animation from the presentation value
// at that moment to the new model value. The block's completion (or stop
// handler) runs once, after the last of its animations stops.

#include <memory>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

namespace plat {

namespace {

struct Group {
  int pending = 0;
  bool allFinished = true;
  std::string name;
  View::Completion completion;
  std::function<void(const std::string&, bool)> stopHandler;
  void finish(bool finished) {
    auto c = std::move(completion);
    auto s = std::move(stopHandler);
    completion = nullptr;
    stopHandler = nullptr;
    if (c) c(finished);
    if (s) s(name, finished);
  }
};

struct Block {
  double duration = 0.2;
  double delay = 0;
  AnimationCurve curve = AnimationCurve::EaseInOut;
  double repeatCount = 0;
  bool autoreverses = false;
  std::shared_ptr<Group> group = std::make_shared<Group>();
};

// Never destroyed: a view that a static still holds may animate from its
// owner's teardown while the exit handlers run.
std::vector<Block>& blocks() {
  static auto* stack = new std::vector<Block>;
  return *stack;
}

bool& enabledFlag() {
  static bool enabled = true;
  return enabled;
}

TimingFunction curveFunction(AnimationCurve c) {
  switch (c) {
    case AnimationCurve::EaseIn: return TimingFunction::easeIn();
    case AnimationCurve::EaseOut: return TimingFunction::easeOut();
    case AnimationCurve::Linear: return TimingFunction::linear();
    case AnimationCurve::EaseInOut: break;
  }
  return TimingFunction::easeInEaseOut();
}

void closeBlock() {
  Block b = std::move(blocks().back());
  blocks().pop_back();
  if (b.group->pending == 0) {
    // Nothing animated: report on the next pass, as finished.
    auto g = b.group;
    RunLoop::main().post([g] { g->finish(true); });
  }
}

}  // namespace

void View::animateChange(const std::string& keyPath, const AnimationValue& from) {
  if (blocks().empty() || !enabledFlag()) return;
  Block& b = blocks().back();
  if (b.duration <= 0) return;
  // Start from what is on screen now, which may be mid-animation.
  LayerState shown = layer_->presentation();
  LayerState before = shown;
  AnimationValue start = from;
  if (layer_->animationForKey(keyPath)) start = before.value(keyPath);
  auto anim = BasicAnimation::make(keyPath);
  anim->setFromValue(start);
  anim->setToValue(layer_->model().value(keyPath));
  anim->setDuration(b.duration);
  anim->setTimingFunction(curveFunction(b.curve));
  anim->setRepeatCount(b.repeatCount);
  anim->setAutoreverses(b.autoreverses);
  if (b.delay > 0) {
    anim->setBeginTime(RunLoop::main().now() + b.delay);
    anim->setFillMode(FillMode::Backwards);
  }
  auto group = b.group;
  ++group->pending;
  anim->setStopHandler([group](Animation&, bool finished) {
    if (!finished) group->allFinished = false;
    if (--group->pending == 0) group->finish(group->allFinished);
  });
  layer_->addAnimation(anim, keyPath);
}

void View::animate(double duration, const std::function<void()>& animations, Completion completion) {
  animate(duration, 0, kAnimationOptionNone, animations, std::move(completion));
}

void View::animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                   Completion completion) {
  Block b;
  b.duration = duration;
  b.delay = delay;
  b.curve = static_cast<AnimationCurve>((options >> 16) & 3u);
  if (options & kAnimationOptionRepeat) b.repeatCount = Animation::kRepeatForever;
  b.autoreverses = options & kAnimationOptionAutoreverse;
  b.group->completion = std::move(completion);
  blocks().push_back(std::move(b));
  if (animations) animations();
  closeBlock();
}

void View::beginAnimations(const std::string& name) {
  Block b;
  b.group->name = name;
  blocks().push_back(std::move(b));
}

void View::setAnimationDuration(double d) {
  if (!blocks().empty()) blocks().back().duration = d;
}
void View::setAnimationDelay(double d) {
  if (!blocks().empty()) blocks().back().delay = d;
}
void View::setAnimationCurve(AnimationCurve c) {
  if (!blocks().empty()) blocks().back().curve = c;
}
void View::setAnimationRepeatCount(double n) {
  if (!blocks().empty()) blocks().back().repeatCount = n;
}
void View::setAnimationDidStopHandler(std::function<void(const std::string&, bool)> h) {
  if (!blocks().empty()) blocks().back().group->stopHandler = std::move(h);
}

void View::commitAnimations() {
  if (!blocks().empty()) closeBlock();
}

void View::setAnimationsEnabled(bool e) { enabledFlag() = e; }
bool View::areAnimationsEnabled() { return enabledFlag(); }

void View::performWithoutAnimation(const std::function<void()>& changes) {
  bool was = enabledFlag();
  enabledFlag() = false;
  changes();
  enabledFlag() = was;
}

}  // namespace plat
