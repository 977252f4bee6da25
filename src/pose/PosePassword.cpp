#include "pose/PosePassword.h"

#include "platform/store/Settings.h"

std::string posePassword() { return plat::Settings::shared().value(kPosePasswordSettingKey); }
