#pragma once
// One pose card: its picture record, the path of its pose archive and the
// flags the camera screen reads. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pose/packs/VXImageObject.h"

namespace pose {

class VXCardObject {
 public:
  using Text = std::optional<std::string>;

  // "true" marks a pose meant for the front camera.
  const Text& front() const { return front_; }
  void setFront(Text v) { front_ = std::move(v); }
  const Text& psId() const { return psId_; }
  void setPsId(Text v) { psId_ = std::move(v); }
  // "bundle://" + a bundle resource name, or a path relative to the store folder.
  const Text& pgpPath() const { return pgpPath_; }
  void setPgpPath(Text v) { pgpPath_ = std::move(v); }
  const Text& productId() const { return productId_; }
  void setProductId(Text v) { productId_ = std::move(v); }
  // "true" marks a rate-to-unlock pose.
  const Text& rate() const { return rate_; }
  void setRate(Text v) { rate_ = std::move(v); }

  // Made empty on first use, so it is never null.
  const std::shared_ptr<VXImageObject>& imageObject();
  void setImageObject(std::shared_ptr<VXImageObject> image) { imageObject_ = std::move(image); }

  // Sets a text field by its name; names the card does not have are
  // ignored. The pack-document reader sets any text element this way.
  void setValue(const std::string& key, Text value);

 private:
  Text front_;
  Text psId_;
  Text pgpPath_;
  Text productId_;
  Text rate_;
  std::shared_ptr<VXImageObject> imageObject_;
};

using VXCardList = std::vector<std::shared_ptr<VXCardObject>>;

}  // namespace pose
