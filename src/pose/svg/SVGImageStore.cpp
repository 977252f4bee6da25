/*
 * Caches one Picture per path and reads each file's bytes on the first request, charging them to
 * the store's byte allowance. Each Picture decodes lazily and charges its pixels to one counter
 * shared with the store, so setLimits also changes what Pictures already handed out may still
 * decode.
 */
#include "pose/svg/SVGImageStore.h"

#include <sys/stat.h>

#include "platform/store/AtomicFile.h"

namespace pose::svg {

std::shared_ptr<plat::Image> SVGImageStore::Picture::image() {
  if (decoded_) return image_;
  decoded_ = true;
  // The bytes are released whether or not decoding succeeds, so a failed picture stays null on
  // later calls.
  std::string bytes = std::move(bytes_);
  bytes_.clear();
  if (bytes.empty()) return nullptr;
  auto decoded = plat::Image::decode(bytes);
  if (!decoded || !*decoded) return nullptr;
  uint64_t pixels = static_cast<uint64_t>((*decoded)->width()) * static_cast<uint64_t>((*decoded)->height());
  if (pixels > *pixelsLeft_) return nullptr;
  *pixelsLeft_ -= pixels;
  image_ = *decoded;
  return image_;
}

SVGImageStore::SVGImageStore() : pixelsLeft_(std::make_shared<uint64_t>(kDefaultMaxPixels)) {}

void SVGImageStore::setLimits(uint64_t maxBytes, uint64_t maxPixels) {
  maxBytes_ = maxBytes;
  *pixelsLeft_ = maxPixels;
}

std::shared_ptr<SVGImageStore::Picture> SVGImageStore::picture(const std::string& path) {
  if (auto it = pictures_.find(path); it != pictures_.end()) return it->second;
  // The size is checked before reading, so an oversized file costs nothing.
  struct stat st{};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  uint64_t size = static_cast<uint64_t>(st.st_size);
  // Compares against the allowance left: with 64 MiB allowed and 60 MiB read, a 5 MiB file is
  // refused.
  if (size > kMaxFileBytes || size > maxBytes_ - bytesRead_) return nullptr;
  auto bytes = plat::readFile(path);
  if (!bytes || bytes->size() > kMaxFileBytes || bytes->size() > maxBytes_ - bytesRead_) return nullptr;
  bytesRead_ += bytes->size();
  auto picture = std::make_shared<Picture>();
  picture->bytes_ = std::move(*bytes);
  picture->pixelsLeft_ = pixelsLeft_;
  pictures_[path] = picture;
  return picture;
}

}  // namespace pose::svg
