#pragma once
// Bundle artwork by file name, as the phone's imageNamed: ("star.png"): the
// "@2x" file at scale 2 when the bundle has one, else the plain file at
// scale 1. Decoded on every call; callers keep what they reuse.

#include <memory>
#include <string>

namespace plat {

class Image;

// Null when neither file exists or decodes.
std::shared_ptr<Image> imageNamed(const std::string& name);

}  // namespace plat
