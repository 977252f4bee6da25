#pragma once
// The pack boxes' layer animations: the squash-and-stretch pulse of a box
// and the zoom that carries a box between the big and the small row (a
// scale and a move, kept at their end until the row removes them). Main
// thread only.

#include <memory>
#include <optional>

#include "platform/gfx/Geometry.h"
#include "platform/ui/TimingFunction.h"

namespace plat {
class AnimationDelegate;
class Layer;
}  // namespace plat

namespace VXBoxAnimations {

inline constexpr double kPulseDuration = 0.45;
inline constexpr double kShrinkDuration = 0.2;
inline constexpr double kGrowDuration = 0.25;
inline constexpr const char* kBoxScaleKey = "Box Scale";
inline constexpr const char* kMoveBigBoxKey = "Move BigBox";

// The box pulse: scales (1,1) (1.1,0.9) (0.925,1.075) (1.05,0.95)
// (0.975,1.025) (1,1) over 0.45 s with `curve` between the key frames.
void addPulse(plat::Layer& layer, const plat::TimingFunction& curve, const char* key);
// Scale 1 -> `scale` under "Box Scale" and position `from` -> `to` under
// "Move BigBox" (reported to `delegate`), both over `duration`; the move
// eases out only when `easeOutMove`.
void addZoom(plat::Layer& layer, plat::Point from, plat::Point to, double scale, double duration, bool easeOutMove,
             const std::weak_ptr<plat::AnimationDelegate>& delegate);

}  // namespace VXBoxAnimations
