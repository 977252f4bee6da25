#include "kit/VXBundleImage.h"

#include <map>

#include "platform/gfx/ImageNamed.h"
#include "platform/store/Bundle.h"
#include "pose/packs/VXStoreLayout.h"

namespace kit {

std::shared_ptr<plat::Image> VXBundleImage::named(const std::string& name) {
  static std::map<std::string, std::shared_ptr<plat::Image>> cache;
  if (!pose::VXStoreLayout::isContainedRelativePath(name)) return nullptr;
  // Keyed by bundle too: tests switch bundles within one process.
  const std::string key = plat::Bundle::main().resourcePath() + "/" + name;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto image = plat::imageNamed(name);
  // A missing picture is not kept, so one that appears later still loads.
  if (image) cache[key] = image;
  return image;
}

}  // namespace kit
