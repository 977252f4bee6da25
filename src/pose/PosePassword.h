#pragma once
// The password of every pose archive (and of the built-in ones). It is a
// setting, read afresh at each open so that nothing keeps it longer than the
// open needs; it is never logged.

#include <string>

namespace pose {

inline constexpr const char* kPosePasswordSettingKey = "PoseArchivePassword";

std::string posePassword();

}  // namespace pose
