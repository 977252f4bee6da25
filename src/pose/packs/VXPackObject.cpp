/*
 * Reads a pack document's bytes and feeds them to PackXmlReader with VXCardDocumentRules. The
 * rules clear the card list when a document starts and append each parsed card, tagged with the
 * product id remembered from the call. Every outcome, whether an unreadable file, a parse error or
 * success, passes through parserCardXmlFinished to whatever receiver is set.
 */
#include "pose/packs/VXPackObject.h"

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "pose/packs/PackXmlReader.h"
#include "pose/packs/VXCardDocumentRules.h"

namespace pose {

void VXPackObject::loadXml(const std::optional<std::string>& path, const std::optional<std::string>& productId) {
  // Stored before parsing because the card callback reads it for each card; it remains after the
  // call.
  curPurductId_ = productId;
  std::optional<std::string> bytes;
  // An unset or empty path skips the read and falls through to the error report below.
  if (path && !path->empty()) {
    auto read = plat::readFile(*path);
    if (read)
      bytes = std::move(read.value());
    else  // the screen says the pack could not be read; the log says why
      plat::Log::write("VXPackObject: " + read.error().localizedDescription());
  }
  if (!bytes) {
    // Reported, so that whoever waits for this read is released.
    parserCardXmlFinished(plat::Bundle::main().localizedString("The pack could not be read.", "", "text"));
    return;
  }
  VXCardDocumentRules rules([this] { cards_.clear(); },
                            [this](std::shared_ptr<VXCardObject> card) {
                              card->setProductId(curPurductId_);
                              cards_.push_back(std::move(card));
                            });
  // The rules' callbacks capture this object, so they run only during this call.
  auto read = PackXmlReader::parse(*bytes, rules);
  // Cards appended before a parse fault are not removed here.
  parserCardXmlFinished(read.ok() ? std::nullopt : std::optional<std::string>(read.error().localizedDescription()));
}

void VXPackObject::parserCardXmlFinished(const std::optional<std::string>& error) {
  // With no receiver set, the report is dropped.
  if (receiver_) receiver_(error);
}

}  // namespace pose
