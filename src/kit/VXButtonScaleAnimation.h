#pragma once
// The squash-and-stretch press animation that the popup and zoom buttons
// share (key "Button Scale"): wider buttons squash less.

#include <memory>
#include <string>

namespace plat {
class KeyframeAnimation;
}

namespace kit {

inline constexpr const char* kButtonScaleAnimationKey = "Button Scale";

std::shared_ptr<plat::KeyframeAnimation> makeButtonScaleAnimation(double frameWidth);

}  // namespace kit
