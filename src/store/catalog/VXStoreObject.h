#pragma once
// One entry of the pose-pack catalogue: a single pack or a bundle of packs,
// with its texts, version, download address and three box pictures. The
// catalogue document fills it field by field (`setValueForKey`); it answers
// what is left to do for its pack. Main thread only, except while a
// catalogue document is parsed off the main loop into fresh entries.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "pose/packs/VXImageObject.h"

namespace store {

inline constexpr const char* kStatusDownload = "download";
inline constexpr const char* kStatusUpdate = "update";
inline constexpr const char* kStatusFree = "free";

class VXStoreObject {
 public:
  using Text = std::optional<std::string>;

  const Text& productId() const { return productId_; }
  void setProductId(Text v) { productId_ = std::move(v); }
  const Text& name() const { return name_; }
  void setName(Text v) { name_ = std::move(v); }
  const Text& description() const { return description_; }
  void setDescription(Text v) { description_ = std::move(v); }
  const Text& verson() const { return verson_; }
  void setVerson(Text v) { verson_ = std::move(v); }
  const std::optional<long long>& count() const { return count_; }
  void setCount(std::optional<long long> v) { count_ = v; }
  const Text& pack() const { return pack_; }
  void setPack(Text v) { pack_ = std::move(v); }
  const Text& rate() const { return rate_; }
  void setRate(Text v) { rate_ = std::move(v); }
  const Text& downloadurl() const { return downloadurl_; }
  void setDownloadurl(Text v) { downloadurl_ = std::move(v); }

  pose::VXImageObject& bigbox() { return bigbox_; }
  const pose::VXImageObject& bigbox() const { return bigbox_; }
  pose::VXImageObject& smallbox() { return smallbox_; }
  const pose::VXImageObject& smallbox() const { return smallbox_; }
  pose::VXImageObject& openbox() { return openbox_; }
  const pose::VXImageObject& openbox() const { return openbox_; }
  // The image record named "bigbox", "smallbox" or "openbox"; null otherwise.
  pose::VXImageObject* imageRecord(const std::string& name);

  std::vector<std::string>& packProductsIds() { return packProductsIds_; }
  const std::vector<std::string>& packProductsIds() const { return packProductsIds_; }
  bool isBundle() const { return !packProductsIds_.empty(); }

  // Key-value filling: strings for the text fields, a number for "count", a
  // dictionary ("imageUrl", "width", "height") fills an image record in
  // place. Keys that are no field, and values of the wrong kind, are ignored.
  void setValueForKey(const plat::Value& value, const std::string& key);

  // "download", "update" or nothing, from the download records and the
  // pack's folder under the store.
  std::optional<std::string> checkDownloadListStatus() const;
  // As above, with "free" for a rate-to-unlock pack before the user has
  // rated the application; a bundle needs nothing.
  std::optional<std::string> getItemStatus() const;

 private:
  Text productId_, name_, description_, verson_, pack_, rate_, downloadurl_;
  std::optional<long long> count_;
  pose::VXImageObject bigbox_, smallbox_, openbox_;
  std::vector<std::string> packProductsIds_;
};

}  // namespace store
