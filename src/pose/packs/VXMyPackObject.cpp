/*
 * Builds the device's card list from a queue of pack records. initPose queues the downloaded
 * records and then the built-in ones. parsePack resolves each record's document and reads it
 * through VXCardDocumentRules, whose sink tags each card with the record's product id and appends
 * it. The queue ends unset, and later downloads go through addDownloadCards.
 */
#include "pose/packs/VXMyPackObject.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"
#include "pose/packs/PackXmlReader.h"
#include "pose/packs/VXCardDocumentRules.h"
#include "pose/packs/VXStoreLayout.h"

namespace pose {

namespace {

constexpr const char* kDownloadListKey = "downloadProductLists";
constexpr const char* kBuiltInPacksKey = "Pack";
// An unpacked pack holds its document's pictures and archives; fewer entries
// mean the unpack did not finish.
constexpr size_t kMinimumPackEntries = 3;

std::optional<std::string> textOf(const plat::Value& v) {
  if (!v.isString()) return std::nullopt;
  return v.asString();
}

bool holdsEnoughEntries(const std::string& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  size_t count = 0;
  // Counting stops at three, so a large folder is not walked; any directory error counts as too
  // few entries.
  for (; !ec && it != end && count < kMinimumPackEntries; it.increment(ec)) ++count;
  return !ec && count >= kMinimumPackEntries;
}

void appendAll(plat::Array& queue, const plat::Value& list) {
  if (!list.isArray()) return;
  for (const auto& record : list.asArray()) queue.push_back(record);
}

}  // namespace

VXMyPackObject::VXMyPackObject() { initPose(); }

VXMyPackObject& VXMyPackObject::sharedInstance() {
  // Never deleted, so it is not destroyed at exit.
  static VXMyPackObject* instance = new VXMyPackObject();  // lives for the whole process
  return *instance;
}

void VXMyPackObject::initPose() {
  // Downloads are queued before built-in packs, so downloaded cards come first in the list.
  if (!myPackArrays_) myPackArrays_.emplace();
  appendAll(*myPackArrays_, plat::UserDefaults::standard().objectForKey(kDownloadListKey));
  appendAll(*myPackArrays_, plat::Bundle::main().objectForInfoDictionaryKey(kBuiltInPacksKey));
  parsePack();
}

std::optional<std::string> VXMyPackObject::documentPathOf(const plat::Value& record) const {
  const std::string& pack = record["pack"].asString();
  if (VXStoreLayout::hasBundlePrefix(pack)) {
    auto path = VXStoreLayout::bundleResourcePath(pack);
    if (!path) plat::logf("VXMyPackObject: built-in pack %@ not found in the bundle", pack);
    return path;
  }
  // A name that is empty once its extension is dropped names no folder, so the record is skipped.
  if (VXStoreLayout::deletingPathExtension(pack).empty()) return std::nullopt;
  auto folder = VXStoreLayout::packFolderPath(pack);
  auto document = VXStoreLayout::packDocumentPath(pack);
  if (!folder || !document) {
    plat::logf("VXMyPackObject: pack %@ refused: its name leaves the store folder", pack);
    return std::nullopt;
  }
  // A missing document, or a folder with fewer than three entries, marks an unfinished unpack; the
  // pack is skipped without a log.
  if (!plat::fileExists(*document) || !holdsEnoughEntries(*folder)) return std::nullopt;
  return document;
}

void VXMyPackObject::parsePack() {
  // One pass per queued pack; each pack is dropped exactly once, whatever the
  // outcome of its document.
  while (myPackArrays_ && !myPackArrays_->empty()) {
    // The record is a copy, so it stays valid while its document loads; the erase below checks the
    // queue again before dropping the head.
    const plat::Value record = myPackArrays_->front();
    if (auto path = documentPathOf(record)) loadXml(*path, textOf(record["productId"]));
    if (myPackArrays_ && !myPackArrays_->empty()) myPackArrays_->erase(myPackArrays_->begin());
  }
  finishParsePack();
}

void VXMyPackObject::finishParsePack() { myPackArrays_.reset(); }

void VXMyPackObject::loadXml(const std::string& path, const std::optional<std::string>& productId) {
  auto bytes = plat::readFile(path);
  if (!bytes) {
    plat::logf("VXMyPackObject: pack document %@ cannot be read", path);
    return;
  }
  VXCardDocumentRules rules(
      [this] {
        // Makes the list exist once any document begins, even one with no cards.
        if (!localCardsArray_) localCardsArray_.emplace();
      },
      [this, &productId](std::shared_ptr<VXCardObject> card) {
        // An unset product id stays unset on every card of that pack.
        card->setProductId(productId);
        if (!localCardsArray_) localCardsArray_.emplace();
        localCardsArray_->push_back(std::move(card));
      });
  if (auto read = PackXmlReader::parse(*bytes, rules); !read.ok())
    plat::logf("VXMyPackObject: pack document %@ is malformed: %@", path, read.error().localizedDescription());
}

void VXMyPackObject::addDownloadCards(const VXCardList& cards) {
  if (cards.empty()) return;
  if (!localCardsArray_) localCardsArray_.emplace();
  // The first card's product id stands for the whole pack, and when it is unset no old cards are
  // removed; for example, [A1, A2, B1] with new [A1', A2'] gives [A1', A2', B1].
  const auto& productId = cards.front()->productId();
  if (productId) {
    std::erase_if(*localCardsArray_, [&](const std::shared_ptr<VXCardObject>& card) {
      return card->productId() == productId;
    });
  }
  localCardsArray_->insert(localCardsArray_->begin(), cards.begin(), cards.end());
}

}  // namespace pose
