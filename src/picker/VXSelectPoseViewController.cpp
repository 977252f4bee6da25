/*
 * Controls the pose picker screen. It builds the pose view lazily into its root view, routes the
 * pose view's back button to backAction, and passes chosen cards to the camera screen found in the
 * stack. A finished download arrives in downloadPackFinished; while this screen is on top, that
 * starts a pack reader on the pack's document. The reader's report comes back through the top
 * screen's loadCardFinished, which merges the cards into the shared pack list, stores the first
 * card as the camera's choice and tells the camera. While no reader is pending, reports go to the
 * pose view instead.
 */
#include "picker/VXSelectPoseViewController.h"

#include "platform/store/AtomicFile.h"
#include "platform/store/UserDefaults.h"
#include "kit/VXCommonClass.h"
#include "kit/VXZoomButton.h"
#include "pose/packs/VXMyPackObject.h"
#include "pose/packs/VXPackObject.h"
#include "picker/VXPoseCameraScreen.h"
#include "pose/packs/VXStoreLayout.h"
#include "kit/VXScreenRouter.h"
#include "picker/VXPoseView.h"

VXSelectPoseViewController::VXSelectPoseViewController() = default;

VXSelectPoseViewController::~VXSelectPoseViewController() {
  if (poseView_) poseView_->removeFromSuperview();
}

void VXSelectPoseViewController::loadView() {
  kit::VXViewController::loadView();
  // Building the pose view during loading makes view() and poseView() agree from the start.
  poseView();
}

const std::shared_ptr<VXPoseView>& VXSelectPoseViewController::poseView() {
  if (!poseView_) {
    // view() may run loadView, which calls back into poseView() and creates the pose view; the
    // re-check stops a second one from being made.
    const auto& root = view();  // loading the view makes the pose view
    if (poseView_) return poseView_;
    poseView_ = std::make_shared<VXPoseView>(root->bounds(), kit::VXCommonClass::isTallScreen());
    poseView_->setUp();
    root->addSubview(poseView_);
    // The button handler holds the controller weakly, so the button does not keep the screen
    // alive, and a tap after the screen is gone does nothing.
    std::weak_ptr<plat::ViewController> weakSelf = weak_from_this();
    poseView_->backButton()->addTarget(
        this,
        [weakSelf](plat::Control&) {
          if (auto self = std::static_pointer_cast<VXSelectPoseViewController>(weakSelf.lock())) self->backAction();
        },
        plat::kControlEventTouchUpInside);
  }
  return poseView_;
}

void VXSelectPoseViewController::backAction() {
  kit::VXViewController::backAction();
  // Pending card image loads are stopped so they do not complete into a screen that is being left.
  if (poseView_) poseView_->cancelImageLoading();
  if (auto* camera = kit::VXScreenRouter::firstScreenInStack<VXPoseCameraScreen>()) camera->resumeCamera();
}

void VXSelectPoseViewController::changeCardIndex(const std::optional<std::string>& text) {
  poseView()->changeImageIndex(text);
}

void VXSelectPoseViewController::addPosePgps(const std::optional<std::string>& pgpPath) {
  // A card without an archive path is ignored.
  if (!pgpPath) return;
  // Paths inside the app bundle are used as they are. Any other path must resolve to an existing
  // file in the store folder; otherwise the pack is downloaded again instead of being selected.
  if (!pose::VXStoreLayout::hasBundlePrefix(*pgpPath)) {
    auto path = pose::VXStoreLayout::storeFilePath(*pgpPath);
    if (!path || !plat::fileExists(*path)) {
      poseView()->redownloadPosePack();
      return;
    }
  }
  if (auto* camera = kit::VXScreenRouter::firstScreenInStack<VXPoseCameraScreen>()) camera->selectPackCard(*pgpPath);
}

void VXSelectPoseViewController::downloadPackFinished(const plat::Value& record) {
  // Only the top screen reads the pack. A screen below the top forwards every record to its pose
  // view, even one without a pack name.
  if (kit::VXScreenRouter::isOnTop(*this)) {
    const std::string& pack = record["pack"].asString();
    // An empty pack name returns before the pose view update as well, so the top screen forwards
    // only named records.
    if (pack.empty()) return;
    // A reader that is already pending is reused, so its report receiver is set only once.
    if (!packObject_) {
      packObject_ = std::make_shared<pose::VXPackObject>();
      // Reports to the top screen: this one, while it reads.
      packObject_->setReportReceiver([](const std::optional<std::string>& error) {
        // The report goes through the screen router rather than this object, so it reaches
        // whichever screen is on top when the reader reports.
        if (auto* top = kit::VXScreenRouter::topScreenAs<kit::VXViewController>()) top->loadCardFinished(error);
      });
    }
    auto document = pose::VXStoreLayout::packDocumentPath(pack);
    std::optional<std::string> productId;
    if (record["productId"].isString()) productId = record["productId"].asString();
    // A refused name is reported like an unreadable file, so the pending
    // read ends here too.
    auto reader = packObject_;  // alive through its own report, which drops `packObject_`
    reader->loadXml(document, productId);
  }
  poseView()->downloadPackFinished(record);
}

void VXSelectPoseViewController::loadCardFinished(const std::optional<std::string>& message) {
  // With no reader pending, the report concerns a card in the carousel.
  if (!packObject_) {
    poseView()->loadCardFinished(message);
    return;
  }
  // The report of the downloaded pack's document; the reader is dropped
  // whatever it says, so the next report goes to the card carousel again.
  auto pack = std::move(packObject_);
  packObject_.reset();
  // Cards are merged only when the report carries no error text and the reader found at least one
  // card.
  if ((!message || message->empty()) && !pack->cards().empty()) {
    const auto& cards = pack->cards();
    pose::VXMyPackObject::sharedInstance().addDownloadCards(cards);
    auto& defaults = plat::UserDefaults::standard();
    const auto& first = cards.front();
    // An absent product id or path removes the stored key, so a value from an earlier card is not
    // left behind.
    auto store = [&defaults](const std::optional<std::string>& value, const char* key) {
      if (value) defaults.setObject(plat::Value(*value), key);
      else defaults.removeObjectForKey(key);
    };
    store(first->productId(), "cameraProductId");
    store(first->pgpPath(), "cameraPosePath");
    defaults.synchronize();
    if (auto* camera = kit::VXScreenRouter::firstScreenInStack<VXPoseCameraScreen>()) camera->downloadPackFinished(cards);
  }
  // The reader is emptied whatever the outcome, and the reader itself is released when `pack`
  // leaves scope.
  pack->removeAllCards();
}
