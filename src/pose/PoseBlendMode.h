#pragma once
// The blend-mode names of pose layers and their indices, shared by the pose
// thumbnail and the camera's scene filters: "normal", "multiply", "screen",
// "overlay", "darken", "lighten", "colordodge", "colorburn", "softlight",
// "hardlight", "color" are 0 to 10, matched without regard to case; an
// empty or unknown name is 0.

#include <cstdint>
#include <string_view>

#include "platform/gfx/GraphicsContext.h"

namespace pose {

int32_t poseBlendModeIndex(std::string_view name);
// The drawing blend mode of an index (index 10 is the Color mode); Normal out of range.
plat::BlendMode poseBlendModeForIndex(int32_t index);
// True for a given name whose lower case is not "normal", known or not: such a
// layer is drawn over grey in the thumbnail. An absent (empty) name is not.
bool poseBlendModeIsSpecial(std::string_view name);

}  // namespace pose
