/*
 * Builds and runs the download box. The constructor lays out a dimming layer, a centred 320×220
 * message box, a progress bar, the waiting and message labels and a Cancel button. showAnimation
 * fades in the dimming layer and starts a VXPackDownload. Its progress, per-pack and completion
 * handlers reach the box only through a weak reference. Completion hides the working controls,
 * shows any message and schedules close after 0.6 s, or 2 s when there is a message. close reports
 * exactly once through onFinished_.
 */
#include "store/VXStoreDownloadProgress.h"

#include "kit/VXBorderButton.h"
#include "kit/VXBundleImage.h"
#include "kit/VXCommonClass.h"
#include "kit/OutlineLabel.h"
#include "kit/VXProgressView.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "store/VXPackDownload.h"
#include "store/VXStoreInstance.h"
#include "store/detail/StoreText.h"

namespace store {

namespace {

constexpr double kBoxWidth = 320, kBoxHeight = 220;

// Shared style for the waiting and message labels: clear, centred, up to ten lines.
std::shared_ptr<plat::Label> boxLabel(const plat::Rect& frame) {
  auto label = std::make_shared<plat::Label>(frame);
  label->setBackgroundColor(plat::Color::clear());
  label->setFont(kit::VXCommonClass::getFontWithSize(20));
  label->setTextAlignment(plat::TextAlignment::Center);
  label->setNumberOfLines(10);
  label->setTextColor(plat::Color::rgb(115, 30, 18));
  return label;
}

}  // namespace

VXStoreDownloadProgress::VXStoreDownloadProgress(const plat::Rect& frame) : plat::View(frame) {
  setBackgroundColor(plat::Color::clear());
  alphaView_ = std::make_shared<plat::View>(bounds());
  alphaView_->setBackgroundColor(plat::Color::black());
  alphaView_->setAlpha(0);
  addSubview(alphaView_);

  auto background = kit::VXBundleImage::named("msgbox_bg.png");
  // Only the middle rows stretch; the top and bottom 32 points of the picture keep their size.
  if (background) background = background->resizableImage(plat::EdgeInsets{32, 0, 32, 0});
  box_ = std::make_shared<plat::ImageView>(background);
  box_->setFrame(plat::Rect((bounds().width() - kBoxWidth) / 2, (bounds().height() - kBoxHeight) / 2, kBoxWidth,
                            kBoxHeight));
  box_->setUserInteractionEnabled(true);
  addSubview(box_);

  progress_ = std::make_shared<kit::VXProgressView>(plat::Rect(50, 95, 220, 28));
  box_->addSubview(progress_);
  // The label's height comes from the bar's top: 95 − 15 = 80.
  waitingLabel_ = boxLabel(plat::Rect(10, 25, 300, progress_->frame().minY() - 15));
  box_->addSubview(waitingLabel_);
  messageLabel_ = boxLabel(plat::Rect(20, 30, 280, kBoxHeight - 60));
  messageLabel_->setHidden(true);
  box_->addSubview(messageLabel_);

  // Centred across the box and 80 up from its bottom: x = (320 − 140) / 2 = 90, y = 140.
  cancelBt_ = std::make_shared<kit::VXBorderButton>(plat::Rect((kBoxWidth - 140) / 2, kBoxHeight - 80, 140, 50));
  cancelBt_->setTitle(detail::storeText("Cancel"));
  if (auto& title = cancelBt_->titleLabel()) {
    title->setFont(kit::VXCommonClass::getFontWithSize(24));
    title->setStrokeSize(kit::VXCommonClass::getBorderThickness(1.2));
  }
  cancelBt_->addTarget(this, [this](plat::Control&) { cancelDownloadPack(); }, plat::kControlEventTouchUpInside);
  box_->addSubview(cancelBt_);
}

VXStoreDownloadProgress::~VXStoreDownloadProgress() {
  // A pending delayed close is cancelled and a running download is stopped when the box is
  // destroyed.
  closeCall_.cancel();
  if (download_) download_->cancelDownload();
}

void VXStoreDownloadProgress::setLoadingMessage(const std::string& message) { waitingLabel_->setText(message); }

bool VXStoreDownloadProgress::isDownloading() const { return download_ && download_->isRunning(); }

double VXStoreDownloadProgress::progress() const { return progress_->progress(); }

std::string VXStoreDownloadProgress::resultText() const {
  // Empty while the message label is hidden, as on success.
  return messageLabel_->isHidden() ? std::string() : messageLabel_->text();
}

void VXStoreDownloadProgress::showAnimation() {
  plat::View::animate(kFadeDuration, [this] { alphaView_->setAlpha(0.6); });
  auto catalogue = VXStoreInstance::sharedInstance();
  // Unpacking runs on the catalogue's own unpack queue.
  download_ = VXPackDownload::create(catalogue, catalogue->unpackQueue());
  download_->setPackIndex(packIndex_);
  download_->setProductPacks(packs_);
  std::weak_ptr<plat::View> weakSelf = weak_from_this();
  // Locks the weak reference, giving null once the box is gone, so late handler calls do nothing.
  auto self = [weakSelf] { return std::static_pointer_cast<VXStoreDownloadProgress>(weakSelf.lock()); };
  download_->setProgressHandler([self](double p) {
    if (auto box = self()) box->progress_->setProgress(p);
  });
  download_->setPackHandler([self](const plat::Dictionary& record) {
    if (auto box = self(); box && box->onPack_) box->onPack_(record);
  });
  download_->setCompletion([self](const VXPackDownload::Outcome& outcome) {
    if (auto box = self()) box->ended(outcome.message);
  });
  download_->startDownload();
}

void VXStoreDownloadProgress::ended(const std::optional<std::string>& message) {
  progress_->setHidden(true);
  cancelBt_->setHidden(true);
  waitingLabel_->setHidden(true);
  // A missing message means success, and the message label stays hidden.
  if (message) {
    messageLabel_->setText(*message);
    messageLabel_->setHidden(false);
  }
  std::weak_ptr<plat::View> weakSelf = weak_from_this();
  // The delay depends on the outcome: 2 s when there is a message, otherwise 0.6 s.
  closeCall_ = plat::RunLoop::main().performAfter<plat::View>(
      message ? kFailureDisplay : kSuccessDisplay, weakSelf,
      [message](plat::View& v) { static_cast<VXStoreDownloadProgress&>(v).close(message); });
}

void VXStoreDownloadProgress::cancelDownloadPack() {
  if (download_) download_->cancelDownload();
  // Cancel reports a present but empty message.
  close(std::string());
}

void VXStoreDownloadProgress::close(std::optional<std::string> message) {
  // closed_ guarantees a single report even if Cancel and the delayed close both arrive.
  if (closed_) return;
  closed_ = true;
  closeCall_.cancel();
  // The receiver usually removes this box: keep it alive through the call.
  auto keep = shared_from_this();
  if (onFinished_) onFinished_(message);
}

}  // namespace store
