#pragma once
// Bundle pictures by resource name ("home_setting.png"): the "@2x" file at
// scale 2 when the bundle has one, else the plain file at scale 1. Null when
// neither exists or decodes. Loaded images are kept for the process, so
// every screen shares one copy. Main thread.

#include <memory>
#include <string>

namespace plat {
class Image;
}

namespace app {

class VXBundleImage {
 public:
  static std::shared_ptr<plat::Image> named(const std::string& name);
};

}  // namespace app
