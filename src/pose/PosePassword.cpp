/*
 * Reads the pose-archive password from the shared settings on every call.
 */
#include "pose/PosePassword.h"

#include "platform/store/Settings.h"

namespace pose {

std::string posePassword() { return plat::Settings::shared().value(kPosePasswordSettingKey); }

}  // namespace pose
