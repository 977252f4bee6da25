#pragma once
// The share panel's tile pictures, one per share target.

#include <string>

namespace artwork {

// Draws every picture into `dir`; false when one could not be written.
bool drawSharePictures(const std::string& dir);

}  // namespace artwork
