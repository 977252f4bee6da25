#pragma once
// The shell's bundle pictures: launch backgrounds, the home screen's mascot
// parts and buttons, the transition's iris, the settings and about images.

#include <string>

namespace artwork {

// Draws every picture into `dir`; false when one could not be written.
bool drawShellPictures(const std::string& dir);

}  // namespace artwork
