/*
 * Collects product ids from a pack document through a SAX-style handler that writes straight into
 * the reader's packIds_ field. The handler keeps only the text seen since the last closing
 * element.
 */
#include "pose/packs/VXPosePack.h"

#include "platform/store/AtomicFile.h"
#include "pose/packs/PackXmlReader.h"

namespace pose {

namespace {

class ProductIdRules : public PackXmlReader::Handler {
 public:
  explicit ProductIdRules(VXPosePack::Ids& ids) : ids_(ids) {}
  void startDocument() override {
    // Clears a list that is already set but does not unset it, so a re-read that finds no ids
    // leaves an empty list.
    if (ids_) ids_->clear();
  }
  void startElement(const std::string&, const plat::Dictionary&) override {}
  void endElement(const std::string& name) override {
    std::optional<std::string> text;
    // Takes the pending text and empties it, so text belongs only to the element closing now.
    std::swap(text, curstring_);
    if (name != "packproductId" || !text || text->empty()) return;
    if (!ids_) ids_.emplace();
    ids_->push_back(std::move(*text));
  }
  void foundCharacters(const std::string& text) override { curstring_ = text; }

 private:
  VXPosePack::Ids& ids_;
  std::optional<std::string> curstring_;
};

}  // namespace

void VXPosePack::loadXml(const std::string& path) {
  auto bytes = plat::readFile(path);
  // An unreadable file leaves the previous ids untouched.
  if (!bytes) return;
  ProductIdRules rules(packIds_);
  (void)PackXmlReader::parse(*bytes, rules);  // errors are dropped: the ids read so far stand
}

}  // namespace pose
