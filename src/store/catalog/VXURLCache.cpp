/*
 * Keeps remote images in memory under a pixel budget and maps each address to a file under the
 * caches folder. imageForURL reads memory first, then the file, and feeds what it loads through
 * storeImage. The map, the insertion-ordered list and the pixel total change together, so every
 * removal subtracts the pixels it drops.
 */
#include "store/catalog/VXURLCache.h"

#include <sys/utsname.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/Digest.h"
#include "platform/gfx/Image.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Paths.h"

namespace store {

namespace {

std::shared_ptr<VXURLCache>& sharedURLCache() {
  // The pointer stays empty until sharedCache or setShared fills it. After setShared(nullptr), the
  // next sharedCache call makes a fresh cache.
  static std::shared_ptr<VXURLCache> cache;
  return cache;
}

uint32_t pixelsOf(const plat::Image& image) {
  auto size = image.size();
  return static_cast<uint32_t>(size.width * size.height);
}

}  // namespace

VXURLCache& VXURLCache::sharedCache() {
  auto& c = sharedURLCache();
  if (!c) c = std::make_shared<VXURLCache>();
  return *c;
}

std::shared_ptr<VXURLCache> VXURLCache::setShared(std::shared_ptr<VXURLCache> cache) {
  std::swap(sharedURLCache(), cache);
  return cache;
}

VXURLCache::VXURLCache(const std::string& machine)
    : maxPixelCount_(budgetForMachine(machine.empty() ? machineName() : machine)),
      maxFileBytes_(plat::Image::kMaxFileBytes),
      cachePath_(cachePathWithName("")) {}

uint32_t VXURLCache::budgetForMachine(const std::string& machine) {
  struct Family {
    const char* prefix;
    int medium;  // the model of the middle budget; below it the small one
  };
  // atoi reads the model number up to the comma. "iPad2,5" is model 2, the iPad middle value, and
  // gets kMediumBudget. "iPhone10,1" gets kLargeBudget, and so does a name of no family, such as
  // "x86_64" or an empty one.
  for (const Family f : {Family{"iPhone", 3}, Family{"iPod", 4}, Family{"iPad", 2}}) {
    std::string prefix = f.prefix;
    if (machine.rfind(prefix, 0) != 0) continue;
    int model = std::atoi(machine.c_str() + prefix.size());
    if (model < f.medium) return kSmallBudget;
    if (model == f.medium) return kMediumBudget;
    return kLargeBudget;
  }
  return kLargeBudget;
}

std::string VXURLCache::machineName() {
  struct utsname u{};
  return ::uname(&u) == 0 ? u.machine : "";
}

bool VXURLCache::createPathIfNecessary(const std::string& path) { return plat::makeDirectories(path); }

std::string VXURLCache::cachePathWithName(const std::string&) {
  std::string caches = plat::Paths::shared().caches();
  (void)createPathIfNecessary(caches);
  std::string path = caches + "/cacheImg";
  (void)createPathIfNecessary(path);
  return path;
}

std::string VXURLCache::md5Hash(const std::string& text) { return plat::md5Hex(text); }

std::shared_ptr<plat::Image> VXURLCache::imageForURL(const std::string& url, bool fromDisk) {
  if (auto it = imageCache_.find(url); it != imageCache_.end()) return it->second;
  if (!fromDisk) return nullptr;
  std::string path = cachePathForURL(url);
  if (!plat::fileExists(path)) return nullptr;
  auto image = plat::Image::load(path);
  if (!image) return nullptr;
  // storeImage may refuse an image of 1048576 pixels or more. That image is still returned, but
  // the next call reads the file again.
  storeImage(*image, url);
  return *image;
}

void VXURLCache::storeImage(const std::shared_ptr<plat::Image>& image, const std::string& url) {
  if (!image) return;
  auto size = image->size();
  if (size.width * size.height >= kLargestKeptPixels) return;
  if (auto it = imageCache_.find(url); it != imageCache_.end()) {
    // A replaced address first loses its old pixels and its list entry, so it appears once in the
    // list. min keeps the unsigned total from wrapping below zero.
    totalPixelCount_ -= std::min(totalPixelCount_, pixelsOf(*it->second));
    imageSortedList_.erase(std::find(imageSortedList_.begin(), imageSortedList_.end(), url));
  }
  totalPixelCount_ += pixelsOf(*image);
  // Eviction runs before the new address is listed, so it never drops the image being stored. If
  // every older image goes, the total can stay above the budget.
  if (maxPixelCount_ > 0 && totalPixelCount_ > maxPixelCount_) expireImagesFromMemory();
  imageSortedList_.push_back(url);
  imageCache_[url] = image;
}

void VXURLCache::expireImagesFromMemory() {
  do {
    if (imageSortedList_.empty()) return;
    std::string oldest = imageSortedList_.front();
    imageSortedList_.erase(imageSortedList_.begin());
    if (auto it = imageCache_.find(oldest); it != imageCache_.end()) {
      totalPixelCount_ -= std::min(totalPixelCount_, pixelsOf(*it->second));
      imageCache_.erase(it);
    }
  } while (totalPixelCount_ > maxPixelCount_);
}

void VXURLCache::removeAll(bool disk) {
  imageCache_.clear();
  imageSortedList_.clear();
  totalPixelCount_ = 0;
  if (!disk) return;
  std::error_code ec;
  // Errors land in ec instead of throwing. The folder is remade so later writes under cachePath_
  // still have a parent.
  std::filesystem::remove_all(cachePath_, ec);
  (void)createPathIfNecessary(cachePath_);
}

void VXURLCache::removeURL(const std::string& url, bool disk) {
  imageSortedList_.erase(std::remove(imageSortedList_.begin(), imageSortedList_.end(), url), imageSortedList_.end());
  // The image's pixels leave the total with it, or the total would drift
  // above what is held and evict images for nothing.
  if (auto it = imageCache_.find(url); it != imageCache_.end()) {
    totalPixelCount_ -= std::min(totalPixelCount_, pixelsOf(*it->second));
    imageCache_.erase(it);
  }
  if (!disk) return;
  std::error_code ec;
  std::filesystem::remove(cachePathForURL(url), ec);
}

}  // namespace store
