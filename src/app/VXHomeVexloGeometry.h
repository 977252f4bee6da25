#pragma once
// The mascot's fixed geometry and the tilt-to-gaze mapping, kept apart from
// the views so they can be checked without drawing.

#include <array>

#include "platform/gfx/Geometry.h"

namespace app {

struct VXMascotEyeSpec {
  plat::Point center;  // in the mascot's coordinates
  double scale;
};

inline constexpr int kMascotEyeCount = 11;
inline constexpr std::array<VXMascotEyeSpec, kMascotEyeCount> kMascotEyes{{
    {{42, 51}, 1.0},
    {{93, 67}, 0.4},
    {{106, 20}, 0.52},
    {{114, 40}, 0.3},
    {{138, 64}, 0.95},
    {{152, 27}, 0.48},
    {{176, 15}, 0.32},
    {{182, 64}, 0.53},
    {{223, 28}, 0.86},
    {{232, 70}, 0.72},
    {{266, 50}, 0.35},
}};

inline constexpr double kPupilSize = 25;
inline constexpr double kPupilTravel = 12;

// The stare point (in tilt units) for an accelerometer sample in g: x
// mirrors the sideways tilt; y is stretched below -0.5 g, so an upright
// phone (y = -1) looks up by a whole unit and a flat one (y = 0) down by a third.
inline plat::Point stareForAcceleration(double ax, double ay) {
  double y = ay < -0.5 ? (ay + 0.5) * 2 : (ay + 0.5) * 0.66666;
  return {-ax, y};
}

// The pupil's centre in an eye of `eyeSize` (the eyeball image's size) for a
// stare point.
inline plat::Point pupilCenter(plat::Size eyeSize, plat::Point stare) {
  return {eyeSize.width * 0.5 + stare.x * kPupilTravel, eyeSize.height * 0.5 + stare.y * kPupilTravel};
}

// Whether an eye at `centerX` sways: eyes more than a tenth of the frame
// width away from the middle do.
inline bool eyeSways(double centerX, double frameWidth) {
  double c = frameWidth * 0.5;
  double d = centerX - c;
  return (d < 0 ? -d : d) / frameWidth > 0.1;
}

}  // namespace app
