/*
 * Splits the name at its last dot, with png assumed when there is no dot. It then asks the main
 * bundle for the "@2x" file at scale 2 before the plain one at scale 1, and returns the first that
 * loads.
 */
#include "platform/gfx/ImageNamed.h"

#include "platform/gfx/Image.h"
#include "platform/store/Bundle.h"

namespace plat {

std::shared_ptr<Image> imageNamed(const std::string& name) {
  std::string base = name, ext = "png";
  if (auto dot = name.rfind('.'); dot != std::string::npos) {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
  const Bundle& bundle = Bundle::main();
  for (auto [suffix, scale] : {std::pair{"@2x", 2.0}, std::pair{"", 1.0}}) {
    const std::string path = bundle.pathForResource(base + suffix, ext);
    if (path.empty()) continue;
    if (auto image = Image::load(path, scale)) return *image;
  }
  return nullptr;
}

}  // namespace plat
