#pragma once
// The size a phone's window opens at on a desktop: the size the person last
// chose, when there is one, kept within the screen's work area; otherwise
// the largest whole multiple of the phone's shape that fits well inside the
// work area (room left for the title bar and panels), between a quarter and
// all of the phone's width and height. Remembered sizes live in the user
// defaults. Pure geometry apart from the defaults; main thread.

#include <optional>

#include "platform/gfx/Geometry.h"

namespace plat {

class UserDefaults;

class PhoneWindowSize {
 public:
  // The key under which the chosen size is kept ("<width>x<height>").
  static constexpr const char* kDefaultsKey = "WindowSize";

  // `phone`: the phone's screen in pixels (640 x 1136); `workArea`: the
  // screen's usable size in window units.
  static Size firstSize(Size phone, Size workArea, std::optional<Size> remembered);
  // The smallest window the phone is shown in (a quarter of its width and
  // height).
  static Size minimumSize(Size phone);

  static std::optional<Size> remembered(const UserDefaults& defaults);
  static void remember(UserDefaults& defaults, Size chosen);
};

}  // namespace plat
