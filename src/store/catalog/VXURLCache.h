#pragma once
// The remote-image cache: a memory cache of images bounded by a pixel
// budget that depends on the device model, over a disk cache of downloaded
// files under caches/"cacheImg", each named by the MD5 digest of its
// address. Images of 1024 x 1024 points or more are never kept in memory.
// A picture file is at most `maxFileBytes()` (the picture limit of
// `plat::Image`): downloads into the cache stop there.
//
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Image;
}

namespace store {

class VXURLCache {
 public:
  static constexpr uint32_t kSmallBudget = 3145728;
  static constexpr uint32_t kMediumBudget = 5242880;
  static constexpr uint32_t kLargeBudget = 10485760;
  // Images of this many pixels or more stay on disk only.
  static constexpr double kLargestKeptPixels = 1048576;

  // The shared cache, made on first use (start-up).
  static VXURLCache& sharedCache();
  // Replaces the shared cache (tests); returns the previous one.
  static std::shared_ptr<VXURLCache> setShared(std::shared_ptr<VXURLCache> cache);

  // A cache under the current caches folder with the budget of `machine`
  // (the hardware model name; this machine's when empty).
  explicit VXURLCache(const std::string& machine = "");

  // The budget of a machine name ("iPhone10,1", "iPad2,5", "x86_64").
  static uint32_t budgetForMachine(const std::string& machine);
  // This machine's hardware name (uname).
  static std::string machineName();

  // True when the folder exists or was made, with its parents.
  static bool createPathIfNecessary(const std::string& path);
  // caches/"cacheImg", made if needed; the name is not used.
  static std::string cachePathWithName(const std::string& name);

  std::shared_ptr<plat::Image> imageForURL(const std::string& url) { return imageForURL(url, true); }
  // The memory image; with `fromDisk`, else the file's image (kept in memory).
  std::shared_ptr<plat::Image> imageForURL(const std::string& url, bool fromDisk);
  void storeImage(const std::shared_ptr<plat::Image>& image, const std::string& url);
  // Evicts the oldest images until the total is within the budget (at least one).
  void expireImagesFromMemory();

  static std::string md5Hash(const std::string& text);
  std::string keyForURL(const std::string& url) const { return md5Hash(url); }
  std::string cachePathForURL(const std::string& url) const { return cachePathForKey(keyForURL(url)); }
  std::string cachePathForKey(const std::string& key) const { return cachePath_ + "/" + key; }
  const std::string& cachePath() const { return cachePath_; }

  // Empties memory; with `disk` also deletes and remakes the folder.
  void removeAll(bool disk);
  // Forgets one address and its pixels; with `disk` its file too.
  void removeURL(const std::string& url, bool disk);

  // The largest picture file downloaded into the cache (tests make it small).
  uint64_t maxFileBytes() const { return maxFileBytes_; }
  void setMaxFileBytes(uint64_t bytes) { maxFileBytes_ = bytes; }

  uint32_t totalPixelCount() const { return totalPixelCount_; }
  uint32_t maxPixelCount() const { return maxPixelCount_; }
  size_t imageCount() const { return imageCache_.size(); }

 private:
  std::map<std::string, std::shared_ptr<plat::Image>> imageCache_;
  std::vector<std::string> imageSortedList_;
  uint32_t totalPixelCount_ = 0;
  uint32_t maxPixelCount_ = 0;
  uint64_t maxFileBytes_;
  std::string cachePath_;
};

}  // namespace store
