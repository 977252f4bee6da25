// The store screen: layout, the centred entry's texts and action, downloads,
// the rate-to-unlock alert, the description's swipes and leaving. Opening
// and closing a pack are in VXStoreViewControllerOpening.cpp.

#include "store/VXStoreViewController.h"

#include "analytics/AnalyticsEvents.h"
#include "kit/OutlineLabel.h"
#include "kit/RatePrompt.h"
#include "kit/VXBundleImage.h"
#include "kit/VXCommonClass.h"
#include "kit/VXCustomAlterView.h"
#include "kit/VXScreenRouter.h"
#include "kit/VXZoomButton.h"
#include "platform/core/Format.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "pose/packs/VXMyPackObject.h"
#include "pose/packs/VXPackObject.h"
#include "pose/packs/VXStoreLayout.h"
#include "store/VXBigPackCarousel.h"
#include "store/VXPackActionButton.h"
#include "store/VXProgressAlterView.h"
#include "store/VXSmallPackCarousel.h"
#include "store/VXStoreCameraScreen.h"
#include "store/catalog/VXStoreInstance.h"
#include "store/catalog/VXStoreObject.h"
#include "store/catalog/VXStoreText.h"

namespace store {

namespace {

const plat::Color kDescriptionColor = plat::Color::rgb(18, 53, 91);

// True only for the three statuses that keep the action button visible; an empty optional or any
// other status sends changePurchaseStatus to the Downloaded label instead.
bool isAction(const std::optional<std::string>& status) {
  return status && (*status == kStatusUpdate || *status == kStatusDownload || *status == kStatusFree);
}

// Every status that is neither update nor free gets the Download title, so callers pass only
// statuses that isAction accepted.
std::string actionTitle(const std::string& status) {
  if (status == kStatusUpdate) return storeText("Update");
  if (status == kStatusFree) return storeText("Free");
  return storeText("Download");
}

}  // namespace

// The factory may be empty; switchPacklist then opens a pack with no card carousel.
VXStoreViewController::VXStoreViewController(VXStoreCardCarouselFactory cardCarousels)
    : cardCarousels_(std::move(cardCarousels)) {}

// Detaches the swipe recognisers from the detail label before the members holding them are
// released.
VXStoreViewController::~VXStoreViewController() { removeSwipeGesture(); }

// The cast goes up to kit::VXViewController, whose shared_from_this this is, then down to this
// class. The weak result lets the pack reader's callback skip a screen already gone.
std::weak_ptr<VXStoreViewController> VXStoreViewController::weakSelf() {
  return std::static_pointer_cast<VXStoreViewController>(
      std::static_pointer_cast<kit::VXViewController>(shared_from_this()));
}

// Uses the aliasing constructor: the result shares the screen's control block but points at its
// VXPackCarouselOwner base. If no shared_ptr owns the screen yet, the lock fails and the carousels
// get an empty owner.
std::weak_ptr<VXPackCarouselOwner> VXStoreViewController::weakOwner() {
  auto self = weak_from_this().lock();
  if (!self) return {};
  return std::shared_ptr<VXPackCarouselOwner>(self, static_cast<VXPackCarouselOwner*>(this));
}

bool VXStoreViewController::isTopScreen() const { return kit::VXScreenRouter::isOnTop(*this); }

// Order matters: tall_ must be set before detailLabel() is first made, since its font size depends
// on it. The big row and back button must exist before layoutDetailLabel reads their frames.
void VXStoreViewController::loadView() {
  kit::VXViewController::loadView();
  tall_ = kit::VXCommonClass::isTallScreen();
  auto& root = *view();
  bigBoxView_ = VXBigPackCarousel::create(plat::Rect(0, 100, 320, 220), weakOwner());
  root.addSubview(bigBoxView_);

  // A 60-point square whose top is 66 points above the bottom, so it ends 6 points short of it;
  // the downloaded label and purchase button take their row from this frame.
  backbt_ = std::make_shared<kit::VXZoomButton>(plat::Rect(6, root.bounds().height() - 66, 60, 60));
  auto back = kit::VXBundleImage::named("btn_back.png");
  backbt_->setBackgroundImage(back, plat::kControlStateNormal);
  backbt_->setBackgroundImage(back, plat::kControlStateHighlighted);
  backbt_->addTarget(this, [this](plat::Control&) { backAction(); }, plat::kControlEventTouchUpInside);
  root.addSubview(backbt_);

  // The first call makes the title label; on a tall screen it sits 10 points lower.
  titleLabel().setFrame(plat::Rect(0, tall_ ? 60 : 50, 320, 40));
  layoutDetailLabel();
}

// refreshScreen runs only while the row shows and holds a store object, so an open pack (row
// hidden) or an unread catalogue is left alone.
void VXStoreViewController::viewDidAppear(bool animated) {
  kit::VXViewController::viewDidAppear(animated);
  // A catalogue read before the screen came shows at once.
  if (bigBoxView_ && !bigBoxView_->isHidden() && bigBoxView_->getStoreObject() && titleLabel().text().empty())
    bigBoxView_->refreshScreen();
}

// Adds the label to the root view as it is made, so each lazily made label stacks above everything
// added before its first use.
std::shared_ptr<kit::OutlineLabel> VXStoreViewController::makeOutlineLabel(const plat::Rect& frame, double fontSize) {
  auto label = std::make_shared<kit::OutlineLabel>(frame);
  label->setBackgroundColor(plat::Color::clear());
  label->setTextAlignment(plat::TextAlignment::Center);
  label->setFont(kit::VXCommonClass::getFontWithSize(fontSize));
  label->setTextColor(plat::Color::white());
  label->setStrokeColor(plat::Color::black());
  label->setStrokeSize(kit::VXCommonClass::getBorderThickness(1.2));
  view()->addSubview(label);
  return label;
}

kit::OutlineLabel& VXStoreViewController::titleLabel() {
  if (!titleLabel_) titleLabel_ = makeOutlineLabel(plat::Rect(), 32);
  return *titleLabel_;
}

// User interaction is enabled so the two swipe recognisers receive touches: left moves the big row
// one entry forward, right one back. The recognisers stay in fields so removeSwipeGesture can
// detach them.
plat::Label& VXStoreViewController::detailLabel() {
  if (!detailLabel_) {
    detailLabel_ = std::make_shared<plat::Label>();
    detailLabel_->setBackgroundColor(plat::Color::clear());
    detailLabel_->setTextAlignment(plat::TextAlignment::Center);
    detailLabel_->setFont(kit::VXCommonClass::getFontWithSize(tall_ ? 22 : 20));
    detailLabel_->setTextColor(kDescriptionColor);
    detailLabel_->setLineBreakMode(plat::LineBreakMode::TruncateTail);
    // Up to ten lines, cut at the tail when the text overflows the frame layoutDetailLabel gives
    // it.
    detailLabel_->setNumberOfLines(10);
    detailLabel_->setUserInteractionEnabled(true);
    leftSwipeGesture_ = std::make_shared<plat::SwipeGestureRecognizer>();
    leftSwipeGesture_->setDirection(plat::kSwipeDirectionLeft);
    leftSwipeGesture_->addTarget(this, [this](plat::GestureRecognizer&) { leftSwipeDetail(); });
    rightSwipeGesture_ = std::make_shared<plat::SwipeGestureRecognizer>();
    rightSwipeGesture_->setDirection(plat::kSwipeDirectionRight);
    rightSwipeGesture_->addTarget(this, [this](plat::GestureRecognizer&) { rightSwipeDetail(); });
    detailLabel_->addGestureRecognizer(leftSwipeGesture_);
    detailLabel_->addGestureRecognizer(rightSwipeGesture_);
    view()->addSubview(detailLabel_);
  }
  return *detailLabel_;
}

kit::OutlineLabel& VXStoreViewController::indexLabel() {
  if (!indexLabel_) {
    indexLabel_ = makeOutlineLabel(plat::Rect(0, 0, 320, 30), 26);
    // Made after the card carousel and small row, so it is brought to the front to stay over them.
    view()->bringSubviewToFront(indexLabel_.get());
  }
  return *indexLabel_;
}

// Fills the rest of the back button's row: with a back frame at x 6, width 60, in a 320-point view
// it spans x 66 to 320, width 254, at the button's height. Needs backbt_, so it works only after
// loadView.
kit::OutlineLabel& VXStoreViewController::downloadedLabel() {
  if (!downloadedLabel_) {
    const plat::Rect back = backbt_->frame();
    downloadedLabel_ = makeOutlineLabel(
        plat::Rect(back.maxX(), back.minY(), view()->bounds().width() - back.maxX(), back.height()), 28);
  }
  return *downloadedLabel_;
}

// Centres a 180 by 60 button right of the back button: with back.maxX 66 its left edge is 66 +
// (320 - 66 - 180) / 2 = 103, and it is centred vertically on the 60-point back button. Pack index
// -1 means no entry yet, so the first real index always differs and starts the pulse.
VXPackActionButton& VXStoreViewController::purchaseBt() {
  if (!purchaseBt_) {
    const plat::Rect back = backbt_->frame();
    purchaseBt_ = std::make_shared<VXPackActionButton>(
        plat::Rect(back.maxX() + (320 - back.maxX() - 180) / 2, back.minY() + (back.height() - 60) / 2, 180, 60));
    purchaseBt_->setTitle(std::string());
    if (auto& title = purchaseBt_->titleLabel()) title->setStrokeSize(kit::VXCommonClass::getBorderThickness(1.0));
    purchaseBt_->setPackIndex(-1);
    view()->addSubview(purchaseBt_);
  }
  return *purchaseBt_;
}

// Fills from the big row's bottom (20 points higher on a short screen) to the back button's top.
// Example: row at y 100 with height 220 gives maxY 320, so y is 300 on a short screen.
void VXStoreViewController::layoutDetailLabel() {
  const double y = bigBoxView_->frame().maxY() - (tall_ ? 0 : 20);
  detailLabel().setFrame(plat::Rect(10, y, 300, backbt_->frame().minY() - y));
}

// Fades the label out, sets the text, then fades it in, kTextFade seconds each way. Alpha is set
// to 1 first so the fade-out starts from fully shown. The completion holds only a weak reference,
// so a label released during the fade is left untouched.
void VXStoreViewController::crossFade(plat::Label& label, const std::string& text) {
  if (label.text() == text) return;
  label.setAlpha(1);
  std::weak_ptr<plat::View> weakLabel = label.shared_from_this();
  plat::View::animate(kTextFade, 0, plat::kAnimationOptionNone, [&label] { label.setAlpha(0); },
                      [weakLabel, text](bool) {
                        auto shown = std::static_pointer_cast<plat::Label>(weakLabel.lock());
                        if (!shown) return;
                        shown->setText(text);
                        plat::View::animate(kTextFade, [shown] { shown->setAlpha(1); });
                      });
}

// Returns quietly before loadView has made the row; after the row takes the result, any failure
// message it shows is moved.
void VXStoreViewController::parseStoreXmlFinished(const std::optional<std::string>& message) {
  if (!bigBoxView_) return;
  bigBoxView_->parseStoreXmlFinished(message);
  placeRefreshMessage();
}

// The big row shows a failure across its whole frame, which suits a store
// with nothing to show; over a list it keeps, that would cover the centred
// box. There the message goes to the band above the title instead, in
// smaller type, clear of the boxes, the pack's texts and the buttons. It
// stays the row's own label, so it hides with the row when a pack opens.
void VXStoreViewController::placeRefreshMessage() {
  const auto& label = bigBoxView_->errorLabelIfShown();
  // No message shown, or an empty row: the message keeps the row's full-frame placement.
  if (!label || bigBoxView_->numberOfItems() == 0) return;
  constexpr double kMargin = 6;
  // Example: with the title top at 50 on a short screen the band is 300 wide and 50 - 12 = 38
  // high. It is converted into the row's coordinates because the label is the row's subview.
  const plat::Rect band(10, kMargin, 300, titleLabel().frame().minY() - 2 * kMargin);
  label->setFrame(view()->convertRectTo(band, bigBoxView_.get()));
  label->setFont(kit::VXCommonClass::getFontWithSize(tall_ ? 18 : 16));
  label->setNumberOfLines(2);
}

void VXStoreViewController::changeTitle(const std::string& text) { crossFade(titleLabel(), text); }

// The equality check also skips the relayout when the text is unchanged.
void VXStoreViewController::changeDetail(const std::string& text) {
  if (detailLabel().text() == text) return;
  layoutDetailLabel();
  crossFade(detailLabel(), text);
}

// Ignored unless a pack is open, so no index label is made outside that state; an empty counter
// clears the text.
void VXStoreViewController::changePackIndex(const std::optional<std::string>& counter) {
  if (!isPackOpen()) return;
  crossFade(indexLabel(), counter.value_or(""));
}

void VXStoreViewController::changePurchaseStatus(const std::optional<std::string>& status, long packIndex) {
  auto& bt = purchaseBt();
  // The earlier tap target is removed first so repeated calls do not stack purchase targets.
  bt.removeTarget(this, plat::kControlEventTouchUpInside);
  if (packIndex < 0) {
    // No entry to act on (an empty catalogue): no button that does nothing.
    bt.setPackIndex(packIndex);
    bt.setHidden(true);
    if (downloadedLabel_) downloadedLabel_->setHidden(true);
    return;
  }
  bt.setEnabled(true);
  auto background = kit::VXBundleImage::named("home_btn_bg.png");
  bt.setBackgroundImage(background, plat::kControlStateNormal);
  bt.setBackgroundImage(background, plat::kControlStateHighlighted);
  downloadedLabel().setHidden(true);
  if (isAction(status)) {
    bt.setTitle(actionTitle(*status));
    bt.setHidden(false);
    bt.addTarget(this, [this](plat::Control&) { purchaseProduct(); }, plat::kControlEventTouchUpInside);
    // The pulse runs only when the entry changes, so refreshing the same entry does not replay it.
    if (packIndex != bt.packIndex()) {
      bt.setPackIndex(packIndex);
      addPurchaseAnimation();
    }
    return;
  }
  // Any other status, or none, hides the button and shows Downloaded.
  bt.setPackIndex(packIndex);
  bt.setHidden(true);
  downloadedLabel().setText(storeText("Downloaded"));
  downloadedLabel().setHidden(false);
  // Sent below every other subview of the root view.
  view()->sendSubviewToBack(downloadedLabel_.get());
}

// Scales the button to 115%, down to 95% at 45% of the 0.35-second run, then back to its size; the
// fill mode holds the end frames outside the run. A hidden button gets no pulse.
void VXStoreViewController::addPurchaseAnimation() {
  auto& bt = purchaseBt();
  if (bt.isHidden()) return;
  auto pulse = plat::KeyframeAnimation::make("transform");
  pulse->setValues(plat::animationValues<plat::Transform3D>({plat::Transform3D::makeScale(1.15, 1.15, 1),
                                                             plat::Transform3D::makeScale(0.95, 0.95, 1),
                                                             plat::Transform3D::makeScale(1.0, 1.0, 1)}));
  pulse->setKeyTimes({0, 0.45, 1.0});
  pulse->setTimingFunction(plat::TimingFunction::easeInEaseOut());
  pulse->setDuration(0.35);
  pulse->setFillMode(plat::FillMode::Both);
  bt.layer().addAnimation(pulse, "Purchase Pulse");
}

// The big row answers while it shows; with a pack open the small row does, and -1 means neither
// row exists.
long VXStoreViewController::getCurPackIndex() const {
  if (bigBoxView_ && !bigBoxView_->isHidden()) return bigBoxView_->currentPackIndex();
  return smallBoxView_ ? smallBoxView_->currentPackIndex() : -1;
}

// Reads the entry from the button's stored index, the one its status was last shown for. Update
// and download start a download (a bundle fetches each of its packs); free opens the rate alert;
// any other status, or no entry at that index, does nothing.
void VXStoreViewController::purchaseProduct() {
  auto entry = VXStoreInstance::sharedInstance()->getStoreObjectIndex(purchaseBt().packIndex());
  if (!entry) return;
  auto status = entry->getItemStatus();
  if (status == kStatusUpdate || status == kStatusDownload) {
    const std::string message = storeText("Downloading, please wait...");
    if (entry->isBundle()) startDownloadMultiPacks(message, entry->packProductsIds());
    else startDownloadPack(message);
  } else if (status == kStatusFree) {
    rateUsOnAppstore();
  }
}

// Selecting a card acts like tapping the action button.
void VXStoreViewController::selectPackCard() { purchaseProduct(); }

// A single pack: the dialog is given the current entry's index and no pack list.
void VXStoreViewController::startDownloadPack(const std::string& message) {
  showDownloadBox(message, getCurPackIndex(), {});
}

// A bundle: index -1 and the list of product ids instead.
void VXStoreViewController::startDownloadMultiPacks(const std::string& message,
                                                    const std::vector<std::string>& packs) {
  showDownloadBox(message, -1, packs);
}

void VXStoreViewController::showDownloadBox(const std::string& message, long packIndex,
                                            const std::vector<std::string>& packs) {
  // A dialog closing or closed makes way for a new one; one still up keeps
  // its download (and covers the action, so no tap reaches here).
  VXProgressAlterView::makeWay(packDownloadView_);
  if (packDownloadView_) return;
  // The dialog covers the whole root view; its index, pack list and message are set before it
  // animates in.
  packDownloadView_ = std::make_shared<VXProgressAlterView>(view()->bounds());
  view()->addSubview(packDownloadView_);
  packDownloadView_->setPackIndex(packIndex);
  if (!packs.empty()) packDownloadView_->setPacksArray(packs);
  packDownloadView_->setLoadingMessage(message);
  packDownloadView_->showAnimation();
}

// The dialog is removed and released before the action refreshes, so the next download makes a new
// one.
void VXStoreViewController::packDownloadFinished(const std::optional<std::string>&) {
  if (packDownloadView_) {
    packDownloadView_->removeFromSuperview();
    packDownloadView_.reset();
  }
  // Whatever the outcome, the action shows what is left to do now.
  refreshAction(getCurPackIndex());
}

void VXStoreViewController::changePurchaseStatus(const std::optional<plat::Dictionary>&, long packIndex) {
  refreshAction(packIndex >= 0 ? packIndex : getCurPackIndex());
}

// An index with no catalogue entry becomes -1, which hides both the button and the Downloaded
// label.
void VXStoreViewController::refreshAction(long packIndex) {
  auto entry = VXStoreInstance::sharedInstance()->getStoreObjectIndex(packIndex);
  changePurchaseStatus(entry ? entry->getItemStatus() : std::nullopt, entry ? packIndex : -1);
}

// Expects a dictionary with string fields pack and productId. A non-dictionary, a missing or
// non-string pack, or a pack with no document path ends the call; a missing productId is passed as
// an empty string. One reader is kept until loadCardFinished takes it.
void VXStoreViewController::downloadPackFinished(const plat::Value& record) {
  if (!record.isDictionary()) return;
  const auto& fields = record.asDictionary();
  auto field = [&](const char* key) {
    auto it = fields.find(key);
    return it != fields.end() && it->second.isString() ? it->second.asString() : std::string();
  };
  const std::string pack = field("pack");
  if (pack.empty()) return;
  auto document = pose::VXStoreLayout::packDocumentPath(pack);
  if (!document) return;
  if (!packObject_) {
    packObject_ = std::make_shared<pose::VXPackObject>();
    auto weak = weakSelf();
    // Weak capture: the screen owns the reader, so a strong one would keep the screen alive
    // through its own reader.
    packObject_->setReportReceiver([weak](const std::optional<std::string>& error) {
      if (auto self = weak.lock()) self->loadCardFinished(error);
    });
  }
  // The report arrives before `loadXml` returns and drops the reader: keep it
  // alive until then.
  auto reader = packObject_;
  reader->loadXml(*document, field("productId"));
}

// Two sources share this report: the pack reader while packObject_ is set, else the card carousel.
// The reader is moved out first so a later download makes a fresh one; its cards are cleared
// whatever the result.
void VXStoreViewController::loadCardFinished(const std::optional<std::string>& message) {
  if (!packObject_) {
    if (cardCarousel_) cardCarousel_->loadCardFinished(message);
    return;
  }
  auto reader = std::move(packObject_);
  if (!message || message->empty()) {
    const auto& cards = reader->cards();
    if (!cards.empty()) {
      // On success the cards join the user's packs, the first card's product id and pose path are
      // saved for the camera, and a camera screen in the stack is told.
      pose::VXMyPackObject::sharedInstance().addDownloadCards(cards);
      auto& defaults = plat::UserDefaults::standard();
      // A missing id or path is stored as an empty string, replacing the earlier value.
      defaults.setObject(plat::Value(cards.front()->productId().value_or("")), "cameraProductId");
      defaults.setObject(plat::Value(cards.front()->pgpPath().value_or("")), "cameraPosePath");
      (void)defaults.synchronize();
      if (auto* camera = kit::VXScreenRouter::firstScreenInStack<VXStoreCameraScreen>()) camera->downloadPackFinished(cards);
    }
  }
  reader->removeAllCards();
}

void VXStoreViewController::rateUsOnAppstore() {
  // The delegate is an aliasing shared_ptr to this screen's alert-delegate base; the button title
  // puts the app's bundle name into the translated format.
  auto alert = kit::VXCustomAlterView::create(
      "", storeText("Rate us on App Store and get it free."), true,
      std::shared_ptr<kit::VXCustomAlterViewDelegate>(shared_from_this(),
                                                      static_cast<kit::VXCustomAlterViewDelegate*>(this)));
  const std::string appName = plat::Bundle::main().objectForInfoDictionaryKey("CFBundleName").asString();
  alert->addButtonWithTitle1(plat::format(storeText("Rate %@"), appName));
  alert->show();
}

void VXStoreViewController::customAlertView(kit::VXCustomAlterView&, int clickedButtonAtIndex) {
  // Only button index 0 reacts: it logs the event, registers this screen as rate prompt delegate
  // on the shared instance and statically, then asks for a rating.
  if (clickedButtonAtIndex != 0) return;
  analytics::analyticsEvents()->logEvent("Rate & Get Free");
  std::weak_ptr<kit::RatePromptDelegate> delegate = std::shared_ptr<kit::RatePromptDelegate>(
      shared_from_this(), static_cast<kit::RatePromptDelegate*>(this));
  kit::RatePrompt::sharedInstance().setDelegateInstance(delegate);
  kit::RatePrompt::setDelegate(delegate);
  kit::RatePrompt::rateApp();
}

// However the rating view closes, the current entry's action switches to Download.
void VXStoreViewController::ratePromptDidDismissModalView(kit::RatePrompt&, bool) {
  changePurchaseStatus(std::string(kStatusDownload), getCurPackIndex());
}

void VXStoreViewController::leftSwipeDetail() {
  // Ignored while a pack is open (row hidden) or the row is empty. Clamped at the last item: with
  // 5 items and item 4 centred, min(5, 4) keeps item 4.
  if (!bigBoxView_ || bigBoxView_->isHidden() || bigBoxView_->numberOfItems() == 0) return;
  bigBoxView_->scrollToItemAtIndex(std::min(bigBoxView_->currentItemIndex() + 1, bigBoxView_->numberOfItems() - 1),
                                   true);
}

void VXStoreViewController::rightSwipeDetail() {
  if (!bigBoxView_ || bigBoxView_->isHidden() || bigBoxView_->numberOfItems() == 0) return;
  // Clamped at the first item: from item 0, max(-1, 0) stays 0.
  bigBoxView_->scrollToItemAtIndex(std::max(bigBoxView_->currentItemIndex() - 1, 0), true);
}

// Runs from both backAction and the destructor; the fields are reset so the second run finds
// nothing to detach.
void VXStoreViewController::removeSwipeGesture() {
  if (detailLabel_) {
    if (leftSwipeGesture_) detailLabel_->removeGestureRecognizer(leftSwipeGesture_.get());
    if (rightSwipeGesture_) detailLabel_->removeGestureRecognizer(rightSwipeGesture_.get());
  }
  leftSwipeGesture_.reset();
  rightSwipeGesture_.reset();
}

// Stops image loading in every carousel and detaches the swipes before leaving. The catalogue is
// resorted, and reparsed from the local store file when it is flagged for reload; the base back
// action runs last.
void VXStoreViewController::backAction() {
  if (cardCarousel_) cardCarousel_->cancelImageLoading();
  if (bigBoxView_) bigBoxView_->cancelImageLoading();
  if (smallBoxView_) smallBoxView_->cancelImageLoading();
  removeSwipeGesture();
  auto catalogue = VXStoreInstance::sharedInstance();
  catalogue->resortPacks();
  if (catalogue->isReloadStoreXml()) catalogue->parserLocalStoreXml();
  kit::VXViewController::backAction();
}

}  // namespace store
