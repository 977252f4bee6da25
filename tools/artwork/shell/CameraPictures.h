#pragma once
// The camera side's bundle pictures: the bars and buttons of the camera
// screen, the filter chooser's icons, the result screen's frame, share
// button and starfish, the first-run tips, the library grid's frame and the
// progress box's finished mark.

#include <string>

namespace artwork {

// Draws every picture into `dir`; false when one could not be written.
bool drawCameraPictures(const std::string& dir);

}  // namespace artwork
