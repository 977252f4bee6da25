/*
 * Turns pack names, addresses and store-relative paths into paths under the caches store folder or
 * the bundle, refusing any that would escape. Pack names go through packNameRefusal, which checks
 * containment, an empty folder key, a clash with the store's own names and the byte length against
 * the file system's limit. packFolderPath and packArchivePath build on that check. Names are
 * compared by folderKey, which trims trailing dots and spaces, then normalises and folds case with
 * GLib. The file-name limit comes from pathconf unless a replacement function has been installed.
 */
#include "pose/packs/VXStoreLayout.h"

#include <glib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string_view>

#include "platform/core/Uuid.h"
#include "platform/store/Bundle.h"
#include "platform/store/ContainedPath.h"
#include "platform/store/Paths.h"

namespace pose {

namespace VXStoreLayout {

std::string storeFolder() { return plat::Paths::shared().caches() + "/store"; }

std::string catalogueFolder() { return storeFolder() + "/" + kCatalogueFolderName; }

// rfind from position 0 can match only at the start, so this is a prefix test.
bool hasBundlePrefix(const std::string& address) { return address.rfind(kBundlePrefix, 0) == 0; }

std::string removeBundlePrefix(const std::string& address) {
  const std::string prefix = kBundlePrefix;
  std::string out = address;
  // Every occurrence anywhere in the address is erased, not only a leading one; the search resumes
  // at the erase point.
  for (size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at)) out.erase(at, prefix.size());
  return out;
}

bool isContainedRelativePath(const std::string& path) { return plat::isContainedRelativePath(path); }

bool isPlainFileName(const std::string& name) { return plat::isPlainFileName(name); }

std::string deletingPathExtension(const std::string& name) {
  size_t slash = name.rfind('/');
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  // A dot inside a folder component lies before base and is ignored: "a.b/c" stays whole, and
  // ".hidden" keeps its dot.
  size_t dot = name.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  if (dot == std::string::npos || dot <= base) return name;
  return name.substr(0, dot);
}

std::optional<std::string> packDocumentPath(const std::string& pack) {
  if (!isPlainFileName(pack)) return std::nullopt;
  return catalogueFolder() + "/" + pack;
}

namespace {

// Null means pathconf is asked; atomic so the exchange in setFileNameLimit and the load here do
// not race.
std::atomic<FileNameLimit> gFileNameLimit{nullptr};

long fileSystemNameLimit(const std::string& folder) { return ::pathconf(folder.c_str(), _PC_NAME_MAX); }

// GLib's strings, freed at the end of the scope.
struct GlibText {
  gchar* text;
  ~GlibText() { g_free(text); }
};

}  // namespace

size_t maxFileNameBytes() {
  const FileNameLimit asked = gFileNameLimit.load();
  const long limit = (asked ? asked : &fileSystemNameLimit)(storeFolder());
  // pathconf gives -1 when the folder is missing or names no limit; that and 0 both fall back to
  // kMaxFileNameBytes.
  return limit > 0 ? static_cast<size_t>(limit) : kMaxFileNameBytes;
}

FileNameLimit setFileNameLimit(FileNameLimit limit) { return gFileNameLimit.exchange(limit); }

std::string folderKey(const std::string& name) {
  std::string key = name;
  while (!key.empty() && (key.back() == '.' || key.back() == ' ')) key.pop_back();
  // GLib's normalisation and folding take valid UTF-8, so other bytes get only ASCII letters
  // lowered.
  if (!g_utf8_validate(key.data(), static_cast<gssize>(key.size()), nullptr)) {
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
  }
  // Folding may leave characters out of the form (a folded letter before a
  // combining mark), so the form is taken again after it.
  const GlibText decomposed{g_utf8_normalize(key.data(), static_cast<gssize>(key.size()), G_NORMALIZE_NFD)};
  const GlibText folded{g_utf8_casefold(decomposed.text, -1)};
  const GlibText normal{g_utf8_normalize(folded.text, -1, G_NORMALIZE_NFD)};
  // If GLib returned null, the trimmed key stands unfolded.
  return normal.text ? std::string(normal.text) : key;
}

bool isStoreOwnName(const std::string& name) {
  const std::string key = folderKey(name);
  auto startsWith = [&](std::string_view head) { return key.compare(0, head.size(), head) == 0; };
  auto endsWith = [&](std::string_view tail) {
    return key.size() >= tail.size() && key.compare(key.size() - tail.size(), tail.size(), tail) == 0;
  };
  // All the constants are lowercase ASCII, so they compare equal to folded keys: "XML_Temp.ZIP"
  // folds to "xml_temp.zip" and matches.
  return key == kCatalogueFolderName || key == kCatalogueArchiveName || key == kReviewArchiveName ||
         endsWith(kPackArchiveSuffix) || startsWith(kUnpackFolderPrefix) || startsWith(kReplacedFolderPrefix);
}

std::optional<PackNameRefusal> packNameRefusal(const std::string& pack) {
  using Cause = PackNameRefusal::Cause;
  const std::string name = deletingPathExtension(pack);
  // The stem is checked on its own because removing the extension can produce what the whole name
  // is not: "...x" becomes "..".
  if (!isPlainFileName(pack) || !isPlainFileName(name))
    return PackNameRefusal{Cause::Unusable, "it would leave the store folder"};
  // A stem of only dots and spaces, such as " " from " .xml", trims to an empty key.
  if (folderKey(name).empty()) return PackNameRefusal{Cause::Unusable, "its folder would have no name"};
  if (isStoreOwnName(name))
    return PackNameRefusal{Cause::Unusable, "its folder would take one of the store's own names"};
  // The archive's name is the longest name a pack needs.
  if (name.size() + 1 + kArchiveTagBytes + std::strlen(kPackArchiveSuffix) > maxFileNameBytes())
    return PackNameRefusal{Cause::TooLong, "its folder's or archive's name would be longer than a file name may be"};
  // For "girls.xml": 5 + 1 + 36 + 13 = 55 bytes, within 255; under a 143-byte limit the stem may
  // be at most 93 bytes.
  return std::nullopt;
}

std::optional<std::string> packFolderPath(const std::string& pack) {
  // The reason is dropped here; callers that need it call packNameRefusal.
  if (packNameRefusal(pack)) return std::nullopt;
  return storeFolder() + "/" + deletingPathExtension(pack);
}

std::optional<std::string> packArchivePath(const std::string& pack) {
  auto folder = packFolderPath(pack);
  if (!folder) return std::nullopt;
  // For "girls.xml" this gives store + "/girls." + uuid + ".download.zip".
  return *folder + "." + plat::Uuid::randomString() + kPackArchiveSuffix;
}

std::optional<std::string> storeFilePath(const std::string& relativePath) {
  const std::string folder = storeFolder();
  if (!plat::staysInsideFolder(folder, relativePath)) return std::nullopt;
  return folder + "/" + relativePath;
}

std::optional<std::string> bundleResourcePath(const std::string& address) {
  std::string name = removeBundlePrefix(address);
  if (!isContainedRelativePath(name)) return std::nullopt;
  std::string path = plat::Bundle::main().pathForResource(name);
  // An empty path from the bundle means no such resource.
  if (path.empty()) return std::nullopt;
  return path;
}

bool isSafeCardAddress(const std::optional<std::string>& address) {
  if (!address) return true;
  // A bundle address is judged by the name after the prefix is removed, any other address as it
  // stands.
  if (hasBundlePrefix(*address)) return isContainedRelativePath(removeBundlePrefix(*address));
  return isContainedRelativePath(*address);
}

}  // namespace VXStoreLayout

}  // namespace pose
