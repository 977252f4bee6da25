#pragma once
// Pictures of the application bundle by name ("cover_alpha.png",
// "packs/everyday/pose01.png"): the "@2x" picture at scale 2 when the bundle
// has one, else the named one at scale 1. A name that would leave the bundle
// or names no readable picture gives null. Decoded pictures are kept, by
// name, for the life of the process (main thread only).

#include <memory>
#include <string>

namespace plat {
class Image;
}

std::shared_ptr<plat::Image> VXBundleImage(const std::string& name);
