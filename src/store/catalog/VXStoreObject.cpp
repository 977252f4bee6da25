/*
 * Fills a catalogue entry from a parsed value and key. The three box keys are tried first, then
 * "count", then the string fields.
 */
#include "store/catalog/VXStoreObject.h"

namespace store {

namespace {

// Gives a pointer into `d` when `key` is present and holds a string, else null. The pointer lives
// as long as the dictionary does.
const std::string* storeObjectText(const plat::Dictionary& d, const char* key) {
  auto it = d.find(key);
  return it != d.end() && it->second.isString() ? &it->second.asString() : nullptr;
}

}  // namespace

pose::VXImageObject* VXStoreObject::imageRecord(const std::string& name) {
  if (name == "bigbox") return &bigbox_;
  if (name == "smallbox") return &smallbox_;
  if (name == "openbox") return &openbox_;
  return nullptr;
}

void VXStoreObject::setValueForKey(const plat::Value& value, const std::string& key) {
  // Image keys win over the text keys. A value that is not a dictionary leaves the record
  // untouched.
  if (auto* image = imageRecord(key)) {
    if (!value.isDictionary()) return;
    const auto& d = value.asDictionary();
    // A missing or non-string entry is passed to its setter as an empty optional.
    auto text = [&](const char* k) -> VXStoreObject::Text {
      const std::string* s = storeObjectText(d, k);
      return s ? VXStoreObject::Text(*s) : std::nullopt;
    };
    image->setImageUrl(text("imageUrl"));
    image->setWidth(text("width"));
    image->setHeight(text("height"));
    return;
  }
  if (key == "count") {
    // A value that is not a number leaves the previous count in place.
    if (value.isNumber()) count_ = value.asInt();
    return;
  }
  // The text fields take strings only; any other value, or an unknown key, changes nothing.
  if (!value.isString()) return;
  const std::string& s = value.asString();
  if (key == "productId") productId_ = s;
  else if (key == "name") name_ = s;
  else if (key == "description") description_ = s;
  else if (key == "verson") verson_ = s;
  else if (key == "pack") pack_ = s;
  else if (key == "rate") rate_ = s;
  else if (key == "downloadurl") downloadurl_ = s;
}

}  // namespace store
