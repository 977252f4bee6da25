#pragma once
// The camera screen's modes. Their numbers are what the screen has always
// used and what its analytics and settings were built on, so each enum keeps
// them: the remembered settings store a flash mode by its number's position
// in a name list (see VXCameraSettings), and changing a number here would
// read back an older file as another mode.
#include <cstdint>

namespace camera {

// Which camera shoots.
enum class VXCameraMode : int32_t { Back = 1, Front = 2 };

// The back camera's flash. `LeaveTorch` is never a setting: passed to
// `switchFlashMode` it only turns a lit torch off (leaving torch mode).
enum class VXFlashMode : int32_t { Off = 0, On = 1, Auto = 2, Torch = 3, LeaveTorch = 4 };

// The front camera's screen flash.
enum class VXFrontFlashMode : int32_t { Off = 0, On = 1 };

constexpr VXCameraMode otherCamera(VXCameraMode mode) {
  return mode == VXCameraMode::Back ? VXCameraMode::Front : VXCameraMode::Back;
}

// The flash button's cycle on the back camera: off, on, auto, torch, off.
constexpr VXFlashMode nextBackFlashMode(VXFlashMode mode) {
  switch (mode) {
    case VXFlashMode::Off: return VXFlashMode::On;
    case VXFlashMode::On: return VXFlashMode::Auto;
    case VXFlashMode::Auto: return VXFlashMode::Torch;
    default: return VXFlashMode::Off;
  }
}

constexpr VXFrontFlashMode toggled(VXFrontFlashMode mode) {
  return mode == VXFrontFlashMode::On ? VXFrontFlashMode::Off : VXFrontFlashMode::On;
}

// The flash button's image for a mode; the front camera uses the first two.
const char* flashImageFor(VXFlashMode mode);
const char* flashImageFor(VXFrontFlashMode mode);

}  // namespace camera
