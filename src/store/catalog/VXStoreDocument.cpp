/*
 * Reads the catalogue through a streaming XML handler: Rules keeps one open entry at a time,
 * gathers an element's text until it ends, then stores it on the entry by element name, and
 * appends the entry when its "Product" or "ProductPack" element ends. moveOwnedToEnd reorders a
 * parsed list against the download records with a stable two-way split.
 */
#include "store/catalog/VXStoreDocument.h"

#include <cstdlib>

#include "pose/packs/PackXmlReader.h"
#include "store/catalog/VXStoreObject.h"

namespace store {

class VXStoreDocument::Rules : public pose::PackXmlReader::Handler {
 public:
  explicit Rules(VXStoreDocument& doc) : doc_(doc) {}

  void startElement(const std::string& name, const plat::Dictionary& attributes) override {
    if (name == "Products") {
      doc_.list_.clear();
    } else if (name == "Product" || name == "ProductPack") {
      product_ = std::make_shared<VXStoreObject>();
      auto id = attributes.find("id");
      if (id != attributes.end() && id->second.isString()) product_->setProductId(id->second.asString());
    } else if (name == "img") {
      // The attributes wait here until the element that names the image record ends.
      image_ = attributes;
    }
  }

  void foundCharacters(const std::string& text) override {
    // A chunk starting with a newline is dropped whole, so indentation between elements never
    // joins an element's text.
    if (text.empty() || text[0] == '\n') return;
    text_ += text;
  }

  void endElement(const std::string& name) override {
    std::string text;
    // Taking the text here clears it for the next element, even for the elements skipped just
    // below.
    std::swap(text, text_);
    if (name == "html" || name == "body" || name == "Products" || name == "br" || name == "img") return;
    if (name == "Product" || name == "ProductPack") {
      if (!product_) return;
      // The pack list is read only if the entry's "pack" element ended before the entry did.
      if (name == "ProductPack" && product_->pack() && doc_.packList_) {
        for (auto& id : doc_.packList_(*product_->pack())) product_->packProductsIds().push_back(std::move(id));
      }
      doc_.list_.push_back(std::move(product_));
      product_.reset();
      return;
    }
    // Whichever language element ends last wins. With curlang "de", <de>Mädchen</de><en>Girls</en>
    // leaves "Girls". Empty text keeps the earlier value, which carries across entries and parses.
    if (name == doc_.curlang_ || name == "en") {
      if (!text.empty()) doc_.langContent_ = text;
      return;
    }
    if (!product_) return;
    if (auto* image = product_->imageRecord(name)) {
      auto attr = [&](const char* key) -> VXStoreObject::Text {
        auto it = image_.find(key);
        if (it == image_.end() || !it->second.isString()) return std::nullopt;
        return it->second.asString();
      };
      image->setImageUrl(attr("src"));
      image->setWidth(attr("width"));
      image->setHeight(attr("height"));
    } else if (name == "count") {
      // No digits give 0, and "12abc" gives 12.
      product_->setCount(std::strtoll(text.c_str(), nullptr, 10));
    } else if (name == "name") {
      product_->setName(doc_.langContent_);
    } else if (name == "description") {
      product_->setDescription(doc_.langContent_);
    } else if (!text.empty()) {
      product_->setValueForKey(plat::Value(text), name);
    }
  }

 private:
  VXStoreDocument& doc_;
  std::shared_ptr<VXStoreObject> product_;
  plat::Dictionary image_;
  std::string text_;
};

VXStoreDocument::VXStoreDocument(std::string curlang, PackListReader packList)
    : curlang_(std::move(curlang)), packList_(std::move(packList)) {}

plat::Result<void> VXStoreDocument::parse(std::string_view bytes) {
  Rules rules(*this);
  return pose::PackXmlReader::parse(bytes, rules);
}

// A non-bundle entry lacking any of the three texts never matches a record, because an unset value
// fails `same`.
void moveOwnedToEnd(VXStoreList& list, const plat::Array& records) {
  auto owned = [&](const VXStoreObject& e) {
    if (e.isBundle()) return true;
    for (const auto& v : records) {
      if (!v.isDictionary()) continue;
      const auto& r = v.asDictionary();
      auto same = [&](const char* key, const VXStoreObject::Text& value) {
        auto it = r.find(key);
        return it != r.end() && it->second.isString() && value && it->second.asString() == *value;
      };
      if (same("verson", e.verson()) && same("productId", e.productId()) && same("pack", e.pack())) return true;
    }
    return false;
  };
  VXStoreList front, end;
  // Null entries stay in the front group.
  for (auto& e : list) (e && owned(*e) ? end : front).push_back(std::move(e));
  front.insert(front.end(), std::make_move_iterator(end.begin()), std::make_move_iterator(end.end()));
  list = std::move(front);
}

}  // namespace store
