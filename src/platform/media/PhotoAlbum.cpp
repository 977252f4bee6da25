#include "platform/media/PhotoAlbum.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/gfx/Image.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"

namespace plat {

namespace {

constexpr const char* kPrefix = "IMG_";
constexpr const char* kSuffix = ".png";

// The number in "IMG_<n>.png", or -1 for any other name.
long photoNumber(const std::string& name) {
  const size_t prefix = std::char_traits<char>::length(kPrefix), suffix = std::char_traits<char>::length(kSuffix);
  if (name.size() <= prefix + suffix || name.compare(0, prefix, kPrefix) != 0 ||
      name.compare(name.size() - suffix, suffix, kSuffix) != 0)
    return -1;
  long n = 0;
  for (size_t i = prefix; i < name.size() - suffix; ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 100000000) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

struct Entry {
  std::string name;
  long number;
  struct timespec modified;
};

Result<std::vector<Entry>> listPhotos(const std::string& folder) {
  std::vector<Entry> entries;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return entries;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    long n = photoNumber(name);
    if (n < 0) continue;
    struct stat st {};
    if (stat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    entries.push_back({name, n, st.st_mtim});
  }
  closedir(dir);
  return entries;
}

}  // namespace

PhotoAlbum::PhotoAlbum(std::string folder) : folder_(std::move(folder)) {}

PhotoAlbum PhotoAlbum::savedPhotos() { return PhotoAlbum(Paths::shared().album()); }

Result<std::string> PhotoAlbum::saveImage(const Image& image) const {
  auto fail = [](const std::string& why) {
    return Error::withDescription(kPhotoAlbumErrorDomain, PhotoAlbumErrorWriteFailed, "PhotoAlbum: " + why);
  };
  if (image.width() <= 0 || image.height() <= 0) return fail("empty photo");
  if (!makeDirectories(folder_)) return fail("cannot make the album folder " + folder_);
  auto existing = listPhotos(folder_);
  long next = 1;
  for (const auto& e : *existing) next = std::max(next, e.number + 1);
  char name[32];
  std::snprintf(name, sizeof name, "%s%04ld%s", kPrefix, next, kSuffix);
  const std::string path = folder_ + "/" + name;
  const std::string png = image.encodePNG();
  if (png.empty()) return fail("cannot encode the photo");
  if (auto written = writeFileAtomically(path, png); !written.ok()) return fail(written.error().localizedDescription());
  return path;
}

Result<std::vector<std::string>> PhotoAlbum::photoURLs() const {
  auto entries = listPhotos(folder_);
  std::sort(entries->begin(), entries->end(), [](const Entry& a, const Entry& b) {
    if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
    if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec > b.modified.tv_nsec;
    return a.number > b.number;
  });
  std::vector<std::string> urls;
  for (const auto& e : *entries) urls.push_back(folder_ + "/" + e.name);
  return urls;
}

Result<std::shared_ptr<Image>> PhotoAlbum::loadImage(const std::string& url) const {
  const std::string prefix = folder_ + "/";
  const bool inside = url.size() > prefix.size() && url.compare(0, prefix.size(), prefix) == 0 &&
                      photoNumber(url.substr(prefix.size())) >= 0;
  if (!inside)
    return Error::withDescription(kPhotoAlbumErrorDomain, PhotoAlbumErrorAssetNotFound,
                                  "PhotoAlbum: not a photo of this album");
  auto image = Image::load(url);
  if (!image)
    return Error::withDescription(kPhotoAlbumErrorDomain, PhotoAlbumErrorAssetNotFound,
                                  "PhotoAlbum: " + image.error().localizedDescription());
  return image.value();
}

}  // namespace plat
