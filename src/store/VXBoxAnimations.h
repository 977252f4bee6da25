#pragma once
// The zoom that carries a pack box between the store's big and small rows:
// a scale and a move, kept at their end until the row removes them. Main
// thread only.

#include <memory>
#include <optional>

#include "platform/gfx/Geometry.h"

namespace plat {
class AnimationDelegate;
class Layer;
}  // namespace plat

namespace VXBoxAnimations {

inline constexpr double kShrinkDuration = 0.2;
inline constexpr double kGrowDuration = 0.25;
inline constexpr const char* kBoxScaleKey = "Box Scale";
inline constexpr const char* kMoveBigBoxKey = "Move BigBox";

// Scale 1 -> `scale` under "Box Scale" and position `from` -> `to` under
// "Move BigBox" (reported to `delegate`), both over `duration`; the move
// eases out only when `easeOutMove`.
void addZoom(plat::Layer& layer, plat::Point from, plat::Point to, double scale, double duration, bool easeOutMove,
             const std::weak_ptr<plat::AnimationDelegate>& delegate);

}  // namespace VXBoxAnimations
