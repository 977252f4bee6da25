#include "camera/VXCameraSettings.h"

#include "camera/VXiOS7FilterView.h"
#include "platform/store/UserDefaults.h"

namespace camera {

const std::vector<std::string>& VXCameraSettings::backFlashNames() {
  static const std::vector<std::string> names = {"Close", "Auto", "Open", "Torch"};
  return names;
}

const std::vector<std::string>& VXCameraSettings::frontFlashNames() {
  static const std::vector<std::string> names = {"Close", "Open"};
  return names;
}

int VXCameraSettings::getParameter(const std::optional<std::string>& value, const std::vector<std::string>& names,
                                   int defaultValue) {
  if (!value) return defaultValue;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == *value) return static_cast<int>(i);
  return defaultValue;
}

VXCameraSettings VXCameraSettings::read(const plat::UserDefaults& defaults) {
  VXCameraSettings s;
  auto camera = defaults.dictionaryForKey(kCameraSettingsKey);
  if (!camera) return s;
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto it = camera->find(key);
    if (it == camera->end() || !it->second.isString()) return std::nullopt;
    return it->second.asString();
  };
  auto filter = camera->find("FilterColor");
  const int64_t stored = filter == camera->end() ? 0 : filter->second.asInt();
  // A filter index from an older or damaged file must not select a missing filter.
  s.filterType = stored >= 0 && stored < VXiOS7FilterView::kFilterTypeCount ? static_cast<int>(stored)
                                                                             : kDefaultFilterType;
  s.backFlashMode = getParameter(text("FlashMode"), backFlashNames(), 2);
  s.frontFlashMode = getParameter(text("FrontFlashMode"), frontFlashNames(), 0);
  return s;
}

void VXCameraSettings::write(plat::UserDefaults& defaults) const {
  auto name = [](const std::vector<std::string>& names, int mode) {
    return mode >= 0 && mode < static_cast<int>(names.size()) ? names[static_cast<size_t>(mode)] : names.front();
  };
  plat::Dictionary camera{{"FilterColor", plat::Value(filterType)},
                          {"FlashMode", plat::Value(name(backFlashNames(), backFlashMode))},
                          {"FrontFlashMode", plat::Value(name(frontFlashNames(), frontFlashMode))}};
  defaults.setObject(plat::Value(std::move(camera)), kCameraSettingsKey);
  defaults.synchronize();
}

}  // namespace camera
