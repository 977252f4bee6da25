/*
 * Builds the download dialog's message box and runs one pack or bundle download through it.
 * startDownload makes a VXPackDownload against the shared catalogue and its unpack queue and feeds
 * its progress into the lazily made progress bar. On completion the box either fades in the
 * failure reason or plays the done animation, and only after that animation ends are the dialog's
 * finished handler and the stack's store screens told. Every callback holds the view weakly, so a
 * view dropped mid-download hears nothing more. Both stopdownload and cancelDownload can remove
 * the bar, so a later progress() call makes a fresh one.
 */
#include "store/VXDownloadPackView.h"

#include "kit/OutlineLabel.h"
#include "kit/VXBorderButton.h"
#include "kit/VXBundleImage.h"
#include "kit/VXCommonClass.h"
#include "kit/VXMessageBoxMotion.h"
#include "kit/VXProgressView.h"
#include "kit/VXScreenRouter.h"
#include "kit/VXViewController.h"
#include "platform/gfx/Image.h"
#include "platform/store/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "store/catalog/VXPackDownload.h"
#include "store/VXPackDownloadScreens.h"
#include "store/VXStoreHomeScreen.h"
#include "store/catalog/VXStoreInstance.h"

namespace store {

namespace {

const plat::Color kDownloadTextColor = plat::Color::rgb(115, 30, 18);

// Shared style for the waiting text and the failure reason: centred, up to ten lines, on a clear
// background.
std::shared_ptr<plat::Label> downloadLabel(const plat::Rect& frame) {
  auto label = std::make_shared<plat::Label>(frame);
  label->setBackgroundColor(plat::Color::clear());
  label->setFont(kit::VXCommonClass::getFontWithSize(20));
  label->setTextColor(kDownloadTextColor);
  label->setTextAlignment(plat::TextAlignment::Center);
  label->setNumberOfLines(10);
  return label;
}

}  // namespace

VXDownloadPackView::VXDownloadPackView(const plat::Rect& frame) : plat::ImageView(frame) {
  // Only the middle rows stretch; 32 points at the top and at the bottom keep their size at any
  // box height.
  if (auto bg = kit::VXBundleImage::named("msgbox_bg.png"))
    setImage(bg->resizableImage(plat::EdgeInsets{32, 0, 32, 0}, plat::ImageResizingMode::Stretch));
  setUserInteractionEnabled(true);
  const double w = bounds().width(), h = bounds().height();

  // The button is 140 wide and centred, with its top 80 points above the bottom edge; in a
  // 320-wide, 200-high box it sits at (90, 120).
  cancelBt_ = std::make_shared<kit::VXBorderButton>(plat::Rect((w - 140) / 2, h - 80, 140, 50));
  cancelBt_->setTitle(plat::Bundle::main().localizedString("Cancel"));
  cancelBt_->titleLabel()->setFont(kit::VXCommonClass::getFontWithSize(24));
  cancelBt_->titleLabel()->setStrokeSize(kit::VXCommonClass::getBorderThickness(1.2));
  addSubview(cancelBt_);

  // Asking progress() here makes the bar at y 95, so the waiting label is 95 - 15 = 80 high and
  // ends above the bar; it is then sent behind every other subview.
  waitingLabel_ = downloadLabel(plat::Rect(10, 25, 300, progress().frame().y() - 15));
  addSubview(waitingLabel_);
  sendSubviewToBack(waitingLabel_.get());

  // Covers the box less 20-point sides and 30 points top and bottom; it carries the failure
  // reason.
  messageLabel_ = downloadLabel(plat::Rect(20, 30, 280, h - 60));
  messageLabel_->setLineBreakMode(plat::LineBreakMode::WordWrap);
  addSubview(messageLabel_);
}

VXDownloadPackView::~VXDownloadPackView() {
  // Destroying the box mid-download cancels the download, so it does not run on without its box.
  if (download_) (void)download_->cancelDownload();
}

kit::VXProgressView& VXDownloadPackView::progress() {
  // Made on first use; stopdownload resets progress_, so a later call adds a new bar.
  if (!progress_) {
    progress_ = std::make_shared<kit::VXProgressView>(plat::Rect(50, 95, 220, 28));
    addSubview(progress_);
  }
  return *progress_;
}

void VXDownloadPackView::startDownload() {
  // A call while a download runs is ignored; a finished or cancelled download is replaced by a new
  // one.
  if (download_ && download_->isRunning()) return;
  auto catalogue = VXStoreInstance::sharedInstance();
  download_ = VXPackDownload::create(catalogue, catalogue->unpackQueue());
  download_->setPackIndex(packIndex_);
  download_->setProductPacks(productPacks_);
  // shared_from_this needs the view to be owned by a shared_ptr before the download starts.
  std::weak_ptr<VXDownloadPackView> weakSelf = std::static_pointer_cast<VXDownloadPackView>(shared_from_this());
  download_->setProgressHandler([weakSelf](double p) {
    if (auto self = weakSelf.lock()) self->setProgress(p);
  });
  // A non-empty list of product ids means a bundle.
  const bool bundle = !productPacks_.empty();
  // A bundle tells the screens of each pack as it lands; a single pack once
  // its end animation has played.
  if (bundle) download_->setPackHandler([](const plat::Dictionary& record) { downloadFinishePack(record); });
  download_->setCompletion([weakSelf, bundle](const VXPackDownload::Outcome& outcome) {
    auto self = weakSelf.lock();
    if (!self) return;
    std::optional<plat::Dictionary> record;
    // A single pack's last record drives changePackStatus; a bundle passes none, so success ends
    // in downloadAllPackFinished, each pack having already been reported by the pack handler.
    if (!bundle && !outcome.records.empty()) record = outcome.records.back();
    self->finished(outcome.message, std::move(record));
  });
  download_->startDownload();
}

void VXDownloadPackView::setProgress(double p) { progress().setProgress(p); }

void VXDownloadPackView::finished(const std::optional<std::string>& message, std::optional<plat::Dictionary> record) {
  // A message means failure: the reason is shown and no done animation plays.
  if (message) {
    showFailDownload(*message);
    return;
  }
  std::weak_ptr<VXDownloadPackView> weakSelf = std::static_pointer_cast<VXDownloadPackView>(shared_from_this());
  // The dialog and the screens hear of success only after the fade and the done mark's motion have
  // finished.
  addFishFadeoutAnimation([weakSelf, record = std::move(record)] {
    auto self = weakSelf.lock();
    if (!self) return;
    if (record) self->changePackStatus(*record);
    else self->downloadAllPackFinished();
  });
}

void VXDownloadPackView::hideProgressViews() {
  messageLabel_->setHidden(true);
  if (progress_) progress_->setHidden(true);
  cancelBt_->setHidden(true);
}

void VXDownloadPackView::tellDialog(const std::optional<std::string>& message) {
  if (finishedHandler_) finishedHandler_(message);
}

void VXDownloadPackView::changePackStatus(const plat::Dictionary& record) {
  stopdownload();
  hideProgressViews();
  // Holds the view alive for the rest of the method even if the dialog's handler releases its
  // owner.
  auto keepAlive = shared_from_this();
  // The dialog hears of success before the stack screens get the record.
  tellDialog(std::nullopt);
  downloadFinishePack(record);
}

void VXDownloadPackView::downloadAllPackFinished() {
  stopdownload();
  hideProgressViews();
  tellDialog(std::nullopt);
}

void VXDownloadPackView::downloadFinishePack(const plat::Dictionary& record) {
  // A copy: a screen may change the stack while it hears of the pack.
  for (const auto& screen : kit::VXScreenRouter::screensInStack()) {
    auto* vx = dynamic_cast<kit::VXViewController*>(screen.get());
    if (!vx) continue;
    // Only store screens and pose picker screens get the record; every other screen is skipped.
    if (dynamic_cast<VXStoreScreenKind*>(vx) || dynamic_cast<VXPackDownloadPickerScreen*>(vx))
      vx->downloadPackFinished(plat::Value(record));
  }
}

void VXDownloadPackView::showFailDownload(const std::string& text) {
  messageLabel_->setText(text);
  // The label may have been hidden by hideProgressViews; it is shown at alpha 0 so the fade brings
  // it in.
  messageLabel_->setAlpha(0);
  messageLabel_->setHidden(false);
  auto message = messageLabel_;
  // The progress bar may already be gone after stopdownload, hence the null check inside the
  // block.
  auto bar = progress_;
  auto cancel = cancelBt_;
  auto waiting = waitingLabel_;
  std::weak_ptr<VXDownloadPackView> weakSelf = std::static_pointer_cast<VXDownloadPackView>(shared_from_this());
  plat::View::animate(
      kFadeDuration,
      [message, bar, cancel, waiting] {
        message->setAlpha(1);
        if (bar) bar->setAlpha(0);
        cancel->setAlpha(0);
        waiting->setAlpha(0);
      },
      [weakSelf](bool) {
        // The dialog gets the label's text, that is the reason passed to showFailDownload.
        if (auto self = weakSelf.lock()) self->tellDialog(self->messageLabel_->text());
      });
}

void VXDownloadPackView::addFishFadeoutAnimation(std::function<void()> then) {
  if (!doneImageView_) {
    // Made once and reused; it is re-centred from its own size on each call.
    doneImageView_ = std::make_shared<plat::ImageView>(kit::VXBundleImage::named("loading_complete.png"));
    addSubview(doneImageView_);
  }
  // In a 320 by 200 box a 100 by 100 mark is placed at (110, 50).
  const plat::Size mark = doneImageView_->frame().size;
  doneImageView_->setFrame(plat::Rect((bounds().width() - mark.width) / 2, (bounds().height() - mark.height) / 2,
                                      mark.width, mark.height));
  doneImageView_->setAlpha(0);
  // The bar's track and fill fade, not the bar view itself; its fish indicator is animated
  // separately below.
  auto& bar = progress();
  auto track = bar.backgroundImageView();
  auto fill = bar.progressImageView();
  auto cancel = cancelBt_;
  auto waiting = waitingLabel_;
  std::weak_ptr<VXDownloadPackView> weakSelf = std::static_pointer_cast<VXDownloadPackView>(shared_from_this());
  plat::View::animate(
      kFadeDuration,
      [track, fill, cancel, waiting] {
        cancel->setAlpha(0);
        waiting->setAlpha(0);
        if (track) track->setAlpha(0);
        if (fill) fill->setAlpha(0);
      },
      [weakSelf, then = std::move(then)](bool) mutable {
        auto self = weakSelf.lock();
        if (!self) return;
        self->doneImageView_->setAlpha(1);
        // then runs only when the confirm motion reports it finished and the view still exists.
        kit::VXMessageBoxMotion::confirm(*self->doneImageView_, [weakSelf, then = std::move(then)](bool finished) {
          if (finished && weakSelf.lock()) then();
        });
      });

  // The fish swims off to the right, doubles its size and vanishes; it
  // stays so.
  if (auto fish = bar.indatorImageView()) {
    auto swim = plat::BasicAnimation::make("position.x");
    swim->setByValue(plat::animationNumber(100.0));
    auto grow = plat::BasicAnimation::make("transform.scale");
    grow->setToValue(plat::animationNumber(2.0));
    auto vanish = plat::KeyframeAnimation::make("opacity");
    vanish->setValues({plat::animationNumber(1.0), plat::animationNumber(1.0), plat::animationNumber(0.0)});
    // Each animation is added under its key path, so a repeated call replaces it rather than
    // stacking; fill-forwards without removal holds the end state.
    for (const auto& a : std::initializer_list<std::shared_ptr<plat::PropertyAnimation>>{swim, grow, vanish}) {
      a->setDuration(kIndicatorDuration);
      a->setFillMode(plat::FillMode::Forwards);
      a->setRemovedOnCompletion(false);
      fish->layer().addAnimation(a, a->keyPath());
    }
  }
}

void VXDownloadPackView::stopdownload() {
  // Only a running download is cancelled here, and the cancel outcome is ignored.
  if (download_ && download_->isRunning()) (void)download_->cancelDownload();
  if (progress_) {
    progress_->removeFromSuperview();
    progress_.reset();
  }
}

bool VXDownloadPackView::cancelDownload() {
  // TooLate: the pack in hand is already going in place; the download keeps running and its
  // completion still fires, so only the cancel button is disabled and faded.
  if (download_ && download_->cancelDownload() == VXPackDownload::CancelOutcome::TooLate) {
    cancelBt_->setEnabled(false);
    auto cancel = cancelBt_;
    plat::View::animate(kFadeDuration, [cancel] { cancel->setAlpha(0); });
    return false;
  }
  // No download, or the cancel was accepted: the bar goes and true reports that the cancel took
  // effect.
  stopdownload();
  return true;
}

}  // namespace store
