#include "app/VXBundleImage.h"

#include <map>

#include "platform/gfx/ImageNamed.h"
#include "platform/store/Bundle.h"

namespace app {

std::shared_ptr<plat::Image> VXBundleImage::named(const std::string& name) {
  static std::map<std::string, std::shared_ptr<plat::Image>> cache;
  // Keyed by bundle too: tests switch bundles within one process.
  const std::string key = plat::Bundle::main().resourcePath() + "/" + name;
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, plat::imageNamed(name)).first;
  return it->second;
}

}  // namespace app
