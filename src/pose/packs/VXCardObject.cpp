#include "pose/packs/VXCardObject.h"

namespace pose {

const std::shared_ptr<VXImageObject>& VXCardObject::imageObject() {
  if (!imageObject_) imageObject_ = std::make_shared<VXImageObject>();
  return imageObject_;
}

void VXCardObject::setValue(const std::string& key, Text value) {
  // Only the text fields can be set by name; "imageObject" is a record, and a
  // text element of that name must not replace it.
  if (key == "front") front_ = std::move(value);
  else if (key == "psId") psId_ = std::move(value);
  else if (key == "pgpPath") pgpPath_ = std::move(value);
  else if (key == "productId") productId_ = std::move(value);
  else if (key == "rate") rate_ = std::move(value);
}

}  // namespace pose
