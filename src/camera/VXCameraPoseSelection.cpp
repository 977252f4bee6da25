/*
 * Tracks which local pose card the camera uses, as an index into a card list that defaults to the
 * shared pack's local cards, and remembers the choice in user defaults as the card's pgp path and
 * product id. `initPose` restores the index from the stored path, else picks the first built-in
 * card, else card 0. `setCameraPoseIndex` and `selectPackCard` change the index and save it. The
 * current card decides the rate lock, the front camera and the shutter image; `currentCard`
 * bounds-checks the index on each call and gives null when it is out of range.
 */
#include "camera/VXCameraPoseSelection.h"

#include "kit/RatePrompt.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/UserDefaults.h"
#include "pose/packs/VXMyPackObject.h"
#include "pose/packs/VXStoreLayout.h"

namespace camera {

namespace {
constexpr const char* kPosePathKey = "cameraPosePath";
constexpr const char* kProductIdKey = "cameraProductId";

const pose::VXCardList& sharedCards() {
  static const pose::VXCardList kNone;
  const auto& cards = pose::VXMyPackObject::sharedInstance().localCardsArray();
  // A missing list reads as an empty one, so callers need no null check.
  return cards ? *cards : kNone;
}

bool isBuiltIn(const std::shared_ptr<pose::VXCardObject>& card) {
  // A card without a pgp path is never built-in.
  return card->pgpPath() && pose::VXStoreLayout::hasBundlePrefix(*card->pgpPath());
}
}  // namespace

VXCameraPoseSelection::VXCameraPoseSelection(CardSource cards)
    : cards_(cards ? std::move(cards) : CardSource(&sharedCards)) {}

const pose::VXCardList& VXCameraPoseSelection::localCards() const { return cards_(); }

std::shared_ptr<pose::VXCardObject> VXCameraPoseSelection::currentCard() const {
  const auto& cards = localCards();
  if (cameraPoseIndex_ < 0 || cameraPoseIndex_ >= static_cast<int>(cards.size())) return nullptr;
  return cards[static_cast<size_t>(cameraPoseIndex_)];
}

void VXCameraPoseSelection::initPose() {
  // Reset first, so a failed restore falls through to the choice below.
  cameraPoseIndex_ = -1;
  const auto stored = plat::UserDefaults::standard().stringForKey(kPosePathKey);
  const auto& cards = localCards();
  int firstBuiltIn = -1;
  if (stored && !stored->empty()) {
    // The scan stops at the stored path's match and notes the first built-in card met before it.
    for (size_t i = 0; i < cards.size() && cameraPoseIndex_ < 0; ++i) {
      const auto& path = cards[i]->pgpPath();
      if (path && *path == *stored) {
        // Built-in paths are taken as they are; others must resolve inside the store folder and
        // exist on disk.
        if (pose::VXStoreLayout::hasBundlePrefix(*path)) {
          cameraPoseIndex_ = static_cast<int>(i);
        } else {
          // A stored path is outside input: it must stay inside the store folder.
          auto file = pose::VXStoreLayout::storeFilePath(*path);
          if (file && plat::fileExists(*file)) cameraPoseIndex_ = static_cast<int>(i);
        }
        // A matched path whose file is gone leaves the index at -1, and the scan goes on, so a
        // later card with the same path may still match.
        if (cameraPoseIndex_ >= 0) break;
      }
      if (firstBuiltIn < 0 && isBuiltIn(cards[i])) firstBuiltIn = static_cast<int>(i);
    }
  }
  if (cameraPoseIndex_ < 0) {
    // Runs only when the first scan recorded no built-in card, for instance when no path was
    // stored.
    for (size_t i = 0; i < cards.size() && firstBuiltIn < 0; ++i)
      if (isBuiltIn(cards[i])) firstBuiltIn = static_cast<int>(i);
    // With an empty list `setCameraPoseIndex(0)` refuses and the index stays -1; otherwise the
    // choice is saved back.
    setCameraPoseIndex(firstBuiltIn >= 0 ? firstBuiltIn : 0);
  }
}

bool VXCameraPoseSelection::setCameraPoseIndex(int index) {
  const auto& cards = localCards();
  if (index < 0 || index >= static_cast<int>(cards.size())) return false;
  cameraPoseIndex_ = index;
  const auto& card = cards[static_cast<size_t>(index)];
  saveCameraPosePath(card->pgpPath(), card->productId());
  return true;
}

bool VXCameraPoseSelection::selectPackCard(const std::string& pgpPath) {
  const auto& cards = localCards();
  for (size_t i = 0; i < cards.size(); ++i) {
    // Compared as optionals, so a card without a path never matches.
    if (cards[i]->pgpPath() != std::optional<std::string>(pgpPath)) continue;
    cameraPoseIndex_ = static_cast<int>(i);
    saveCameraPosePath(cards[i]->pgpPath(), cards[i]->productId());
    return true;
  }
  return false;
}

bool VXCameraPoseSelection::downloadPackFinished(const pose::VXCardList& cards) {
  // Only moves to the first card; unlike the other setters, nothing is saved.
  if (cards.empty() || localCards().empty()) return false;
  cameraPoseIndex_ = 0;
  return true;
}

void VXCameraPoseSelection::saveCameraPosePath(const std::optional<std::string>& path,
                                               const std::optional<std::string>& productId) {
  auto& defaults = plat::UserDefaults::standard();
  // A missing path or product id removes the stored key rather than leaving the old value in
  // place.
  if (path) defaults.setObject(plat::Value(*path), kPosePathKey);
  else defaults.removeObjectForKey(kPosePathKey);
  if (productId) defaults.setObject(plat::Value(*productId), kProductIdKey);
  else defaults.removeObjectForKey(kProductIdKey);
  defaults.synchronize();
}

bool VXCameraPoseSelection::checkPoseRate() const {
  if (kit::RatePrompt::sharedInstance().userHasRatedCurrentVersion()) return false;
  auto card = currentCard();
  // Locked only for a card whose rate field is exactly "true", and only while the current version
  // is unrated.
  return card && card->rate() == std::optional<std::string>("true");
}

bool VXCameraPoseSelection::wantsFrontCamera() const {
  auto card = currentCard();
  return card && card->front() == std::optional<std::string>("true");
}

std::string VXCameraPoseSelection::shutterImageName(bool library) const {
  // The lock image takes precedence over both the library and the camera image.
  if (checkPoseRate()) return "camera_lock.png";
  return library ? "import_ok.png" : "camera_shoot.png";
}

}  // namespace camera
