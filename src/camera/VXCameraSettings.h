#pragma once
// The camera screen's remembered settings: the "Camera" dictionary of the
// user defaults with the colour filter and the back and front flash modes.
// Flash modes are stored by their position in a name list, not by meaning
// (back mode 1, flash on, is stored as "Auto"); reading uses the same list,
// so every value round-trips. Main thread.
#include <optional>
#include <string>
#include <vector>

#include "camera/VXCameraModes.h"

namespace plat {
class UserDefaults;
}

namespace camera {

inline constexpr const char* kCameraSettingsKey = "Camera";
inline constexpr const char* kShowNewerHelperKey = "isShowNewerHelper";
inline constexpr const char* kWaterMarkOffKey = "waterMarkOff";
inline constexpr const char* kSoundOffKey = "soundOff";

struct VXCameraSettings {
  static constexpr int kDefaultFilterType = 1;
  static constexpr VXFlashMode kDefaultBackFlashMode = VXFlashMode::Auto;
  static constexpr VXFrontFlashMode kDefaultFrontFlashMode = VXFrontFlashMode::On;

  int filterType = kDefaultFilterType;
  VXFlashMode backFlashMode = kDefaultBackFlashMode;
  VXFrontFlashMode frontFlashMode = kDefaultFrontFlashMode;

  // The back flash mode's stored name ("FlashMode" here, and the analytics
  // parameter of the same name).
  const std::string& backFlashName() const;

  static const std::vector<std::string>& backFlashNames();   // "Close", "Auto", "Open", "Torch"
  static const std::vector<std::string>& frontFlashNames();  // "Close", "Open"

  // The index of the first name equal to `value`, else `defaultValue` (also
  // when there is no value).
  static int getParameter(const std::optional<std::string>& value, const std::vector<std::string>& names,
                          int defaultValue);

  // Without a "Camera" dictionary the construction defaults stay. A stored
  // filter outside 0..15 reads as the default filter.
  static VXCameraSettings read(const plat::UserDefaults& defaults);
  // Writes the dictionary and synchronises.
  void write(plat::UserDefaults& defaults) const;
};

}  // namespace camera
