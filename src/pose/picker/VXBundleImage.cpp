#include "pose/picker/VXBundleImage.h"

#include <map>

#include "platform/gfx/ImageNamed.h"
#include "platform/store/Bundle.h"
#include "pose/packs/VXStoreLayout.h"

std::shared_ptr<plat::Image> VXBundleImage(const std::string& name) {
  // Card and box pictures are asked for on every reload of a strip.
  static std::map<std::string, std::shared_ptr<plat::Image>> cache;
  if (!VXStoreLayout::isContainedRelativePath(name)) return nullptr;
  const std::string key = plat::Bundle::main().resourcePath() + "/" + name;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto image = plat::imageNamed(name);
  if (image) cache[key] = image;
  return image;
}
