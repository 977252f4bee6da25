#pragma once
// Pictures of the application bundle by name ("home_setting.png",
// "packs/everyday/pose01.png"): the "@2x" picture at scale 2 when the bundle
// has one, else the named one at scale 1. A name that would leave the bundle
// or names no readable picture gives null. Decoded pictures are kept, by
// bundle and name, for the life of the process, so every screen shares one
// copy. Main thread only.

#include <memory>
#include <string>

namespace plat {
class Image;
}

namespace kit {

class VXBundleImage {
 public:
  static std::shared_ptr<plat::Image> named(const std::string& name);
};

}  // namespace kit
