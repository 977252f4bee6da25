#include "platform/media/PhotoAlbum.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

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

PhotoAlbum::PhotoAlbum(HeldPath folder) : folder_(std::move(folder)) {}

PhotoAlbum PhotoAlbum::savedPhotos() { return PhotoAlbum(Paths::shared().album()); }

Result<std::string> PhotoAlbum::saveImage(const Image& image) const {
  // The description says what failed and where, for the log; the failure
  // reason is the file system's own word for why, for a person to read.
  auto fail = [](const std::string& what, int err) {
    Dictionary info{{kLocalizedDescriptionKey, Value("PhotoAlbum: " + what)}};
    if (err != 0) info[kLocalizedFailureReasonKey] = Value(std::string(std::strerror(err)));
    return Error(kPhotoAlbumErrorDomain, PhotoAlbumErrorWriteFailed, std::move(info));
  };
  if (image.width() <= 0 || image.height() <= 0) return fail("empty photo", 0);
  // The album is the user's picture folder, which the desktop's viewers
  // read as they read any other: its modes are a picture folder's.
  const std::string& folder = folder_.reach();
  if (!makeDirectories(folder, 0755)) {
    const int err = errno;
    return fail(fileFailureText("cannot make the album folder", folder, err), err);
  }
  auto existing = listPhotos(folder);
  long next = 1;
  for (const auto& e : *existing) next = std::max(next, e.number + 1);
  char name[32];
  std::snprintf(name, sizeof name, "%s%04ld%s", kPrefix, next, kSuffix);
  const std::string path = folder + "/" + name;
  const std::string png = image.encodePNG();
  if (png.empty()) return fail("cannot encode the photo", 0);
  if (auto written = writeFileAtomically(path, png, 0644); !written.ok())
    return fail(written.error().localizedDescription(), int(written.error().code()));
  return path;
}

Result<std::vector<std::string>> PhotoAlbum::photoURLs() const {
  auto entries = listPhotos(folder_.reach());
  std::sort(entries->begin(), entries->end(), [](const Entry& a, const Entry& b) {
    if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
    if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec > b.modified.tv_nsec;
    return a.number > b.number;
  });
  std::vector<std::string> urls;
  for (const auto& e : *entries) urls.push_back(folder_.reach() + "/" + e.name);
  return urls;
}

Result<std::shared_ptr<Image>> PhotoAlbum::loadImage(const std::string& url) const {
  const std::string prefix = folder_.reach() + "/";
  const bool inside = url.size() > prefix.size() && url.compare(0, prefix.size(), prefix) == 0 &&
                      photoNumber(url.substr(prefix.size())) >= 0;
  if (!inside)
    return Error::withDescription(kPhotoAlbumErrorDomain, PhotoAlbumErrorAssetNotFound,
                                  "PhotoAlbum: not a photo of this album");
  // The picture's refusal is already a sentence for the person who tapped
  // it; the log has it with the file's path.
  auto image = Image::load(url);
  if (!image)
    return Error::withDescription(kPhotoAlbumErrorDomain, PhotoAlbumErrorAssetNotFound,
                                  image.error().localizedDescription());
  return image.value();
}

}  // namespace plat
