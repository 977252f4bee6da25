/*
 * Builds cards from a pack document's parse events. startElement opens a card or keeps an image
 * element's attributes, and foundCharacters holds the latest text. endElement applies that text or
 * those attributes to the open card; on the card's own end tag it checks the archive path and
 * passes the card to the sink.
 */
#include "pose/packs/VXCardDocumentRules.h"

#include "platform/core/Log.h"
#include "pose/packs/VXStoreLayout.h"

namespace pose {

// Clears leftovers so a reused rules object starts each document with no open card.
void VXCardDocumentRules::startDocument() {
  cardobject_.reset();
  imageDictionary_.clear();
  curstring_.reset();
  if (onStart_) onStart_();
}

void VXCardDocumentRules::startElement(const std::string& name, const plat::Dictionary& attributes) {
  if (name == "carditem") {
    // A card left unfinished by a second start tag is dropped.
    cardobject_ = std::make_shared<VXCardObject>();
  } else if (name == "img" || name == "pgpPath") {
    imageDictionary_ = attributes;
  }
}

std::optional<std::string> VXCardDocumentRules::attribute(const plat::Dictionary& attributes, const char* key) {
  auto it = attributes.find(key);
  if (it == attributes.end()) return std::nullopt;
  return it->second.asString();
}

void VXCardDocumentRules::endElement(const std::string& name) {
  std::optional<std::string> text;
  // Every end tag consumes the held text, so text never carries over to a later element.
  std::swap(text, curstring_);  // forgotten at every end tag
  if (name == "html" || name == "body" || name == "Pack" || name == "br") return;
  if (!cardobject_) return;  // outside a card nothing is set

  if (name == "carditem") {
    auto card = std::move(cardobject_);
    cardobject_.reset();
    if (!VXStoreLayout::isSafeCardAddress(card->pgpPath())) {
      plat::logf("VXCardDocumentRules: card %@ refused: its pose archive path leaves its folder",
                 card->psId().value_or("(no id)"));
      return;
    }
    if (onCard_) onCard_(std::move(card));
  } else if (name == "img") {
    // Attributes missing from the tag leave those fields unset.
    const auto& image = cardobject_->imageObject();
    image->setImageUrl(attribute(imageDictionary_, "src"));
    image->setWidth(attribute(imageDictionary_, "width"));
    image->setHeight(attribute(imageDictionary_, "height"));
  } else if (name == "pgpPath") {
    cardobject_->setPgpPath(attribute(imageDictionary_, "src"));
  } else if (text && !text->empty()) {
    cardobject_->setValue(name, std::move(text));
  }
}

// Only the latest piece is kept, so an element whose text is split by a reference keeps just its
// final piece.
void VXCardDocumentRules::foundCharacters(const std::string& text) { curstring_ = text; }

}  // namespace pose
