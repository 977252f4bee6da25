#pragma once
// The camera's focus frame: the square that zooms onto a tapped point.

#include <string>

namespace artwork {

// Draws "camera_focus_frame" into `dir`; false when it could not be written.
bool drawFocusFrame(const std::string& dir);

}  // namespace artwork
