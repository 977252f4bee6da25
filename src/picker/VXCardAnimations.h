#pragma once
// The card carousel's layer animations: cards flying into the pack box,
// flying out of it, and the squash-and-stretch pop of a chosen card. Each
// function adds its animations to one layer under the keys the carousel
// looks for ("Box Scale", "Box Position", "Fly to Box", "Box Alpha", "Card
// Scale"). Main thread only.

#include <memory>

#include "platform/gfx/Geometry.h"

namespace plat {
class AnimationDelegate;
class Layer;
}  // namespace plat

namespace VXCardAnimations {

inline constexpr double kFlightDuration = 0.4;
inline constexpr double kPopDuration = 0.25;
inline constexpr const char* kBoxScaleKey = "Box Scale";
inline constexpr const char* kBoxPositionKey = "Box Position";
inline constexpr const char* kFlyToBoxKey = "Fly to Box";
inline constexpr const char* kBoxAlphaKey = "Box Alpha";
inline constexpr const char* kCardScaleKey = "Card Scale";

// A card shrinks into the box: scale 1 -> 0.15, position `from` -> `to`,
// opacity 1 -> 0 (kept at the end, `delegate` told when it stops). The
// flight starts 0.15 k of the way in, so later cards follow the first.
void addFlyIn(plat::Layer& layer, int k, plat::Point from, plat::Point to,
              const std::weak_ptr<plat::AnimationDelegate>& delegate);
// A card comes out of the box with an overshoot: scale 0.1 -> 1.05 -> 0.98
// -> 1, position with the same overshoot, opacity 0 -> 1; starting 0.2 k of
// the way in.
void addFlyOut(plat::Layer& layer, int k, plat::Point from, plat::Point to,
               const std::weak_ptr<plat::AnimationDelegate>& delegate);
// The pop of a chosen card; a carousel narrower than 80 points squashes harder.
void addPop(plat::Layer& layer, double carouselWidth);

}  // namespace VXCardAnimations
