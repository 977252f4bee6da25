#pragma once
// How a stored frame must be turned to stand upright, in the EXIF numbering
// the platform's detector takes: 1 upright, 3 upside down, 6 turned a
// quarter clockwise to show (a portrait camera's frames), 8 a quarter
// anticlockwise. Conversions between upright picture positions (origin top
// left) and stored-frame positions (origin bottom left), both in pixels.
#include "platform/gfx/Geometry.h"

namespace plat {

enum class FaceImageOrientation : int { Up = 1, Down = 3, Right = 6, Left = 8 };

// The size of the upright picture of a `width` x `height` frame.
Size uprightSize(int width, int height, FaceImageOrientation orientation);
// The stored pixel (column, row from the top) shown at upright (u, v).
Point storedPixelForUpright(Point upright, int width, int height, FaceImageOrientation orientation);
// The detector's position (origin bottom left) of upright (u, v).
Point detectorPointForUpright(Point upright, int width, int height, FaceImageOrientation orientation);

}  // namespace plat
