/*
 * Builds and drives the pose picker's content view. Each subview is made by its accessor on first
 * use and placed from the VXPoseLayout computed at construction. The pack carousel calls back
 * through the host interface to change the title, show a pack's cards or show a description in
 * their place. downloadPackIndex_ links the title, the download button and the progress view:
 * changeTitle sets it from the pack carousel, and downloadPackFinished clears it when the matching
 * pack arrives. setUp must run once the view is owned by a shared_ptr.
 */
#include "picker/VXPoseView.h"

#include "picker/PickerText.h"
#include "kit/OutlineLabel.h"
#include "kit/VXBorderButton.h"
#include "kit/VXCommonClass.h"
#include "kit/VXZoomButton.h"
#include "platform/core/RunLoop.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Label.h"
#include "pose/packs/StoreCatalogue.h"
#include "kit/VXBundleImage.h"
#include "picker/VXCardCarousel.h"
#include "store/VXCameraCarousel.h"
#include "store/VXProgressAlterView.h"

namespace {

// The shared look of the counter and the title: centred white text with a black outline.
std::shared_ptr<kit::OutlineLabel> makeOutlineLabel(const plat::Rect& frame, double fontSize) {
  auto label = std::make_shared<kit::OutlineLabel>(frame);
  label->setBackgroundColor(plat::Color::clear());
  label->setTextAlignment(plat::TextAlignment::Center);
  label->setTextColor(plat::Color::white());
  label->setStrokeColor(plat::Color::black());
  label->setStrokeSize(kit::VXCommonClass::getBorderThickness(1.2));
  label->setFont(kit::VXCommonClass::getFontWithSize(fontSize));
  return label;
}

}  // namespace

VXPoseView::VXPoseView(const plat::Rect& frame, bool tallScreen)
    : plat::ImageView(frame), layout_(VXPoseLayout::make(frame.size.height, tallScreen)) {
  setUserInteractionEnabled(true);
}

void VXPoseView::setUp() {
  backButton_ = std::make_shared<kit::VXZoomButton>(layout_.backButton);
  auto back = kit::VXBundleImage::named("btn_back.png");
  backButton_->setBackgroundImage(back, plat::kControlStateNormal);
  backButton_->setBackgroundImage(back, plat::kControlStateHighlighted);
  addSubview(backButton_);
  // This call also creates the counter label. The card carousel is placed from the counter's
  // frame, so the counter must exist first.
  bringSubviewToFront(&indexLabel());
  (void)titleLabel();
  (void)smallCarousel();
  (void)cardCarousel();
  std::weak_ptr<plat::View> weakSelf = shared_from_this();
  // The delayed call holds the view weakly and is skipped if the view is gone. The cast holds
  // because the weak pointer is this view.
  plat::RunLoop::main().performAfter<plat::View>(kScrollCardDelay, weakSelf, [](plat::View& v) {
    static_cast<VXPoseView&>(v).delayScrollCard();
  });
}

kit::OutlineLabel& VXPoseView::indexLabel() {
  if (!indexLabel_) {
    // Made at the short size, then given the screen's frame and font.
    indexLabel_ = makeOutlineLabel(plat::Rect(0, 0, 320, 40), layout_.counterFontSize);
    indexLabel_->setFrame(layout_.counter);
    addSubview(indexLabel_);
  }
  return *indexLabel_;
}

kit::OutlineLabel& VXPoseView::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = makeOutlineLabel(layout_.title, layout_.titleFontSize);
    addSubview(titleLabel_);
  }
  return *titleLabel_;
}

store::VXCameraCarousel& VXPoseView::smallCarousel() {
  if (!smallCarousel_) {
    // Its y is the title's top minus the pack carousel's height, which matches
    // layout_.packCarousel.
    smallCarousel_ = store::VXCameraCarousel::create(
        plat::Rect(0, titleLabel().frame().origin.y - layout_.packCarousel.size.height, 320,
                   layout_.packCarousel.size.height));
    addSubview(smallCarousel_);
  }
  return *smallCarousel_;
}

VXCardCarousel& VXPoseView::cardCarousel() {
  if (!cardCarousel_) {
    plat::Rect counter = indexLabel().frame();
    cardCarousel_ = VXCardCarousel::create(
        plat::Rect(0, counter.origin.y + counter.size.height, 320, layout_.cardCarousel.size.height));
    addSubview(cardCarousel_);
  }
  return *cardCarousel_;
}

kit::VXBorderButton& VXPoseView::downloadBt() {
  if (!downloadBt_) {
    downloadBt_ = std::make_shared<kit::VXBorderButton>(layout_.downloadButton);
    downloadBt_->setTitle(localized("Download"));
    // The button's action holds the view weakly, so the button does not keep the view alive.
    std::weak_ptr<plat::View> weakSelf = shared_from_this();
    downloadBt_->addTarget(
        this,
        [weakSelf](plat::Control&) {
          if (auto self = std::static_pointer_cast<VXPoseView>(weakSelf.lock())) self->downloadPosePack();
        },
        plat::kControlEventTouchUpInside);
    addSubview(downloadBt_);
  }
  return *downloadBt_;
}

void VXPoseView::fadeText(kit::OutlineLabel& label, const std::optional<std::string>& text) {
  // Nothing happens when the label already shows this text, or already shows none for a null text.
  bool same = text ? (label.hasText() && label.text() == *text) : !label.hasText();
  if (same) return;
  // Alpha is reset to 1 so the fade-out starts fully visible. The text is swapped only after the
  // 0.2 s fade-out, then faded back in over another 0.2 s.
  label.setAlpha(1);
  std::weak_ptr<plat::View> weakLabel = label.shared_from_this();
  plat::View::animate(kTitleFade, [&label] { label.setAlpha(0); },
                      [weakLabel, text](bool) {
                        auto l = std::static_pointer_cast<plat::Label>(weakLabel.lock());
                        if (!l) return;
                        if (text) l->setText(*text);
                        else l->clearText();
                        plat::View::animate(kTitleFade, [l] { l->setAlpha(1); });
                      });
}

void VXPoseView::changeTitle(const std::string& text) {
  fadeText(titleLabel(), text);
  downloadPackIndex_ = smallCarousel().getDownloadPackIndex();
  // The button is created only when a pack needs downloading. Otherwise an existing button is
  // hidden, and none is made.
  if (downloadPackIndex_ < 0) {
    if (downloadBt_) downloadBt_->setHidden(true);
  } else {
    downloadBt().setHidden(false);
  }
}

void VXPoseView::changeImageIndex(const std::optional<std::string>& text) { fadeText(indexLabel(), text); }

void VXPoseView::prepareCardCarousel() {
  // The description is removed at once, without the fade that showCardDescription uses.
  if (description_) {
    description_->removeFromSuperview();
    description_.reset();
  }
  auto& cards = cardCarousel();
  cards.setHidden(false);
  // The flight distance is recomputed from the current frames on each call.
  cards.setMoveOffset(VXPoseLayout::moveOffset(cards.frame(), smallCarousel().frame()));
}

void VXPoseView::showPackCards(long catalogueIndex) {
  prepareCardCarousel();
  cardCarousel().setPackIndex(catalogueIndex);
}

void VXPoseView::showLocalPackCards(const std::string& documentPath, const std::string& productId) {
  prepareCardCarousel();
  auto& cards = cardCarousel();
  // -1 marks a local pack. The product id is set after this call, so it replaces any id the
  // catalogue lookup stored, and loadxml then passes it to the reader.
  cards.setPackIndex(-1);
  cards.setProductId(productId);
  cards.loadxml(documentPath);
}

void VXPoseView::showCardDescription(const std::optional<std::string>& text) {
  // With text, the cards are hidden and the description label, made once, fades in from alpha 0
  // over 0.3 s. The counter is cleared.
  if (text) {
    cardCarousel().setHidden(true);
    if (!description_) {
      description_ = std::make_shared<plat::Label>(
          VXPoseLayout::descriptionFrame(cardCarousel().frame(), smallCarousel().frame()));
      description_->setBackgroundColor(plat::Color::clear());
      description_->setTextAlignment(plat::TextAlignment::Center);
      description_->setFont(kit::VXCommonClass::getFontWithSize(22));
      description_->setTextColor(plat::Color::rgb(18, 53, 91));
      description_->setNumberOfLines(30);
      addSubview(description_);
    }
    description_->setAlpha(0);
    description_->setText(*text);
    changeImageIndex(std::nullopt);
    auto label = description_;
    plat::View::animate(kDescriptionFade, 0, plat::kAnimationOptionCurveEaseOut, [label] { label->setAlpha(1); });
    return;
  }
  // With no text and no description, nothing happens. Otherwise the description fades out, and the
  // completion shows the cards again and removes the label.
  if (!description_) return;
  auto label = description_;
  std::weak_ptr<plat::View> weakSelf = shared_from_this();
  plat::View::animate(kDescriptionFade, 0, plat::kAnimationOptionCurveEaseIn, [label] { label->setAlpha(0); },
                      [weakSelf, label](bool) {
                        auto self = std::static_pointer_cast<VXPoseView>(weakSelf.lock());
                        if (!self) return;
                        self->cardCarousel().setHidden(false);
                        label->removeFromSuperview();
                        // The field is reset only if no other label has replaced it during the
                        // fade.
                        if (self->description_ == label) self->description_.reset();
                      });
}

void VXPoseView::downloadPosePack() {
  // Does nothing while no pack is waiting to download.
  if (downloadPackIndex_ < 0) return;
  store::VXProgressAlterView::makeWay(packDownloadView_);
  // The progress view covers the whole frame and is made once, then reused for each download.
  if (!packDownloadView_) {
    packDownloadView_ = std::make_shared<store::VXProgressAlterView>(frame());
    addSubview(packDownloadView_);
  }
  packDownloadView_->setPackIndex(downloadPackIndex_);
  packDownloadView_->setLoadingMessage(localized("Downloading, please wait..."));
  packDownloadView_->showAnimation();
}

void VXPoseView::redownloadPosePack() {
  // Only re-runs the download while the download button is shown.
  if (downloadBt_ && !downloadBt_->isHidden()) downloadPosePack();
}

// Removes the progress view first. If the finished record's productId matches the catalogue entry
// at downloadPackIndex_, the button is hidden and the index cleared, and the pack carousel is not
// told. In every other case, including an empty id or no pending index, the record goes to the
// pack carousel.
void VXPoseView::downloadPackFinished(const plat::Value& record) {
  if (packDownloadView_) {
    packDownloadView_->removeFromSuperview();
    packDownloadView_.reset();
  }
  const std::string& product = record["productId"].asString();
  if (downloadPackIndex_ >= 0 && !product.empty()) {
    auto entry = pose::StoreCatalogue::sharedEntry(downloadPackIndex_);
    if (entry && entry->productId == product) {
      if (downloadBt_) downloadBt_->setHidden(true);
      downloadPackIndex_ = -1;
      return;
    }
  }
  smallCarousel().downloadFinishedPack(record);
}

void VXPoseView::loadCardFinished(const std::optional<std::string>& error) { cardCarousel().loadCardFinished(error); }

void VXPoseView::cancelImageLoading() {
  // Detaches the picture loads in both carousels.
  cardCarousel().cancelImageLoading();
  smallCarousel().cancelImageLoading();
}

// Runs kScrollCardDelay after setUp, so it sees whichever cards have loaded by then. It scrolls,
// animated, to the first card whose pgp path equals the saved path. With no saved path or no
// match, the carousel stays where it is.
void VXPoseView::delayScrollCard() {
  auto path = plat::UserDefaults::standard().stringForKey("cameraPosePath");
  if (!path) return;
  const auto& cards = cardCarousel().getCardsArray();
  for (size_t i = 0; i < cards.size(); ++i) {
    if (cards[i]->pgpPath() == *path) {
      cardCarousel().scrollToItemAtIndex(static_cast<int>(i), true);
      return;
    }
  }
}
