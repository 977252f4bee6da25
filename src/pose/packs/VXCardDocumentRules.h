#pragma once
// The element rules of a pack document, shared by the pack list and the
// pack reader: `carditem` begins and ends a card, `img` and `pgpPath` take
// their attributes, any other element sets its last piece of text on the
// card by name. Each finished card goes to the sink, which sets its product
// id and keeps it.
//
// A card whose pose-archive address would leave its folder (the store
// folder or the bundle) is refused: it never reaches the sink.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "pose/packs/PackXmlReader.h"
#include "pose/packs/VXCardObject.h"

namespace pose {

class VXCardDocumentRules : public PackXmlReader::Handler {
 public:
  using CardSink = std::function<void(std::shared_ptr<VXCardObject>)>;
  using DocumentStart = std::function<void()>;

  VXCardDocumentRules(DocumentStart onStart, CardSink onCard)
      : onStart_(std::move(onStart)), onCard_(std::move(onCard)) {}

  void startDocument() override;
  void startElement(const std::string& name, const plat::Dictionary& attributes) override;
  void endElement(const std::string& name) override;
  void foundCharacters(const std::string& text) override;

 private:
  static std::optional<std::string> attribute(const plat::Dictionary& attributes, const char* key);
  DocumentStart onStart_;
  CardSink onCard_;
  std::shared_ptr<VXCardObject> cardobject_;
  plat::Dictionary imageDictionary_;
  std::optional<std::string> curstring_;
};

}  // namespace pose
