#pragma once
// The motions the message boxes share: the box drops in from above with a
// bounce and the two mascot halves slide in over its top edge and squash;
// on closing, box and mascot lift a little and fall out of the bottom of
// the screen. Animations use the layers' current centres as their rest
// positions. Main thread only.

#include <functional>
#include <memory>
#include <vector>

namespace plat {
class View;
}

namespace kit {

namespace VXMessageBoxMotion {

inline constexpr const char* kMoveMessageboxKey = "Move Messagebox";
inline constexpr const char* kMoveIconKey = "Move Icon";
inline constexpr const char* kScaleIconKey = "Scale Icon";
inline constexpr const char* kConfirmScaleKey = "Confirm Scale";
inline constexpr const char* kConfirmOpacityKey = "Confirm opacity";

inline constexpr double kDropInDuration = 0.3;

// kDropInDuration, key times 0, 0.7, 0.9, 1: from above the screen to `overshoot`
// points below the centre, `rebound` points above it, then the centre.
void dropIn(plat::View& box, double overshoot, double rebound);
// 0.4 s slide from above (second half) and a 0.6 s squash at its end.
void mascotIn(plat::View& half);
// Up by `lift`, then down past `coverHeight`, over 0.3 s at the given key
// times (three); kept at its end state. `onStop` hears when it stops.
void fallOut(plat::View& view, const char* key, double lift, double coverHeight, std::vector<double> keyTimes,
             std::function<void(bool finished)> onStop = nullptr);

// The "done" mark's 0.3 s confirm: scale 1.5, 0.9, 1 (ease-out) while it
// fades in. `onStop` hears when the scale stops.
void confirm(plat::View& mark, std::function<void(bool finished)> onStop = nullptr);

}  // namespace VXMessageBoxMotion

}  // namespace kit
