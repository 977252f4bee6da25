#include "pose/packs/VXStoreLayout.h"

#include "platform/store/Bundle.h"
#include "platform/store/Paths.h"

namespace pose {

namespace VXStoreLayout {

std::string storeFolder() { return plat::Paths::shared().caches() + "/store"; }

std::string catalogueFolder() { return storeFolder() + "/" + kCatalogueFolderName; }

bool hasBundlePrefix(const std::string& address) { return address.rfind(kBundlePrefix, 0) == 0; }

std::string removeBundlePrefix(const std::string& address) {
  const std::string prefix = kBundlePrefix;
  std::string out = address;
  for (size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at)) out.erase(at, prefix.size());
  return out;
}

bool isContainedRelativePath(const std::string& path) {
  if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

bool isPlainFileName(const std::string& name) {
  return isContainedRelativePath(name) && name.find('/') == std::string::npos && name != ".";
}

std::string deletingPathExtension(const std::string& name) {
  size_t slash = name.rfind('/');
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = name.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  if (dot == std::string::npos || dot <= base) return name;
  return name.substr(0, dot);
}

std::optional<std::string> packDocumentPath(const std::string& pack) {
  if (!isPlainFileName(pack)) return std::nullopt;
  return catalogueFolder() + "/" + pack;
}

std::optional<std::string> packFolderPath(const std::string& pack) {
  std::string name = deletingPathExtension(pack);
  if (name.empty() || !isPlainFileName(pack) || !isPlainFileName(name)) return std::nullopt;
  return storeFolder() + "/" + name;
}

std::optional<std::string> storeFilePath(const std::string& relativePath) {
  if (!isContainedRelativePath(relativePath)) return std::nullopt;
  return storeFolder() + "/" + relativePath;
}

std::optional<std::string> bundleResourcePath(const std::string& address) {
  std::string name = removeBundlePrefix(address);
  if (!isContainedRelativePath(name)) return std::nullopt;
  std::string path = plat::Bundle::main().pathForResource(name);
  if (path.empty()) return std::nullopt;
  return path;
}

bool isSafeCardAddress(const std::optional<std::string>& address) {
  if (!address) return true;
  if (hasBundlePrefix(*address)) return isContainedRelativePath(removeBundlePrefix(*address));
  return isContainedRelativePath(*address);
}

}  // namespace VXStoreLayout

}  // namespace pose
