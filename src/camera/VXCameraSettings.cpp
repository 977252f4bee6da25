/*
 * Reads and writes the "Camera" dictionary, mapping flash modes to and from fixed name lists by
 * position and falling back to defaults on absent or unknown values.
 */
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
  // On duplicate names the first match wins.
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
  // An absent "FilterColor" reads as 0, which is in range, so it selects filter 0 and not
  // kDefaultFilterType. The default applies only when the whole dictionary is missing or the value
  // is out of range.
  const int64_t stored = filter == camera->end() ? 0 : filter->second.asInt();
  // A filter index from an older or damaged file must not select a missing filter.
  s.filterType = stored >= 0 && stored < VXiOS7FilterView::kFilterTypeCount ? static_cast<int>(stored)
                                                                             : kDefaultFilterType;
  // An absent or unknown back name reads as auto, an unknown front name as off.
  s.backFlashMode = static_cast<VXFlashMode>(getParameter(text("FlashMode"), backFlashNames(), 2));
  s.frontFlashMode = static_cast<VXFrontFlashMode>(getParameter(text("FrontFlashMode"), frontFlashNames(), 0));
  return s;
}

namespace {
const std::string& nameAt(const std::vector<std::string>& names, int index) {
  // A mode outside its list is written with the first name, "Close", so it reads back as index 0.
  return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<size_t>(index)] : names.front();
}
}  // namespace

const std::string& VXCameraSettings::backFlashName() const {
  return nameAt(backFlashNames(), static_cast<int>(backFlashMode));
}

void VXCameraSettings::write(plat::UserDefaults& defaults) const {
  // The whole dictionary is replaced. The filter is stored as a number and each flash mode as its
  // name.
  plat::Dictionary camera{{"FilterColor", plat::Value(filterType)},
                          {"FlashMode", plat::Value(backFlashName())},
                          {"FrontFlashMode", plat::Value(nameAt(frontFlashNames(), static_cast<int>(frontFlashMode)))}};
  defaults.setObject(plat::Value(std::move(camera)), kCameraSettingsKey);
  defaults.synchronize();
}

}  // namespace camera
