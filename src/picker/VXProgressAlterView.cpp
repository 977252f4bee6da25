/*
 * Shows a dimmed full-frame view with a centred message box and runs one pack download from the
 * store catalogue. showAnimation fades the view in, sets the downloading flag and asks the
 * catalogue for the pack at packIndex_. Every outcome ends in finish, which clears the flag and
 * then either closes at once on success (empty message) or shows the reason and closes after
 * kFailureDisplay seconds. close fades out, hides the view and tells the top screen, if it is a
 * pose picker. Callbacks hold the dialog only weakly, so a dialog released meanwhile is skipped.
 */
#include "picker/VXProgressAlterView.h"

#include "kit/VXCommonClass.h"
#include "kit/VXViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/store/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "pose/packs/StoreCatalogue.h"
#include "kit/VXBundleImage.h"
#include "picker/VXPickerScreens.h"
#include "picker/VXSelectPoseViewController.h"

VXProgressAlterView::VXProgressAlterView(const plat::Rect& frame) : plat::View(frame) {
  setBackgroundColor(plat::Color::black().withAlpha(0.45));
  setOpaque(false);
  auto image = kit::VXBundleImage::named("msgbox_bg.png");
  // Without the box image, the box falls back to 260 by 160 points and gets a plain white
  // background instead of the image.
  plat::Size size = image ? image->size() : plat::Size{260, 160};
  // The box is centred in the frame; for example, a 320x480 frame with the 260x160 fallback puts
  // the box at (30, 160).
  box_ = std::make_shared<plat::ImageView>(plat::Rect((frame.size.width - size.width) / 2,
                                                      (frame.size.height - size.height) / 2, size.width, size.height));
  box_->setImage(image);
  box_->setBackgroundColor(image ? plat::Color::clear() : plat::Color::white());
  addSubview(box_);
  // The label is inset 24 points on each side and 20 at top and bottom, and takes any number of
  // lines so a long failure reason wraps.
  label_ = std::make_shared<plat::Label>(plat::Rect(24, 20, size.width - 48, size.height - 40));
  label_->setBackgroundColor(plat::Color::clear());
  label_->setFont(kit::VXCommonClass::getFontWithSize(20));
  label_->setTextColor(plat::Color::rgb(18, 53, 91));
  label_->setTextAlignment(plat::TextAlignment::Center);
  label_->setNumberOfLines(0);
  box_->addSubview(label_);
}

void VXProgressAlterView::setLoadingMessage(const std::string& message) { label_->setText(message); }

const std::string& VXProgressAlterView::message() const { return label_->text(); }

void VXProgressAlterView::showAnimation() {
  setHidden(false);
  setAlpha(0);
  plat::View::animate(kFadeDuration, [this] { setAlpha(1); });
  downloading_ = true;
  // shared_from_this requires the dialog to be owned by a shared_ptr already; the weak copy lets
  // the callbacks below do nothing once the dialog is gone.
  std::weak_ptr<plat::View> weakSelf = shared_from_this();
  auto* catalogue = pose::StoreCatalogue::shared();
  if (!catalogue) {
    // No catalogue yet: the reason is shown on the next pass, as a failed
    // download's would be.
    plat::RunLoop::main().post([weakSelf] {
      // The weak pointer is typed as plat::View, so it is cast back; a released dialog gives null
      // and nothing happens.
      if (auto self = std::dynamic_pointer_cast<VXProgressAlterView>(weakSelf.lock()))
        self->finish(plat::Bundle::main().localizedString("The store catalogue is not available.", "", "text"));
    });
    return;
  }
  // The callback receives the pack's record dictionary on success, or an error whose localized
  // description becomes the shown message.
  catalogue->downloadPack(packIndex_, [weakSelf](plat::Result<plat::Dictionary> result) {
    auto self = std::dynamic_pointer_cast<VXProgressAlterView>(weakSelf.lock());
    if (!self) return;
    if (!result) {
      self->finish(result.error().localizedDescription());
      return;
    }
    // Every pose picker on the stack hears of the new pack, as the store's
    // own download view does.
    if (auto* top = VXPickerScreens::topScreen()) {
      if (auto* nav = top->navigationController()) {
        // Every picker gets the same record; the empty message afterwards closes the dialog, whose
        // close also tells the top picker with a null record.
        for (const auto& screen : nav->viewControllers())
          if (auto* picker = dynamic_cast<VXSelectPoseViewController*>(screen.get()))
            picker->downloadPackFinished(plat::Value(*result));
      }
    }
    self->finish("");
  });
}

void VXProgressAlterView::finish(const std::string& message) {
  downloading_ = false;
  // An empty message means success: no text is shown and the fade-out starts at once.
  if (message.empty()) {
    close();
    return;
  }
  label_->setText(message);
  std::weak_ptr<plat::View> weakSelf = shared_from_this();
  // The delayed close is given the weak pointer rather than a strong one; the static_cast holds
  // because that pointer came from this dialog.
  plat::RunLoop::main().performAfter<plat::View>(kFailureDisplay, weakSelf, [](plat::View& v) {
    static_cast<VXProgressAlterView&>(v).close();
  });
}

void VXProgressAlterView::close() {
  std::weak_ptr<plat::View> weakSelf = shared_from_this();
  // Alpha stays 0 after hiding; showAnimation sets it back to 0 and fades in, so the dialog can be
  // shown again.
  plat::View::animate(kFadeDuration, [this] { setAlpha(0); },
                      [weakSelf](bool) {
                        auto self = weakSelf.lock();
                        if (!self) return;
                        self->setHidden(true);
                        // A picker on top learns through a null record that the dialog has closed;
                        // any other top screen is told nothing.
                        if (auto* picker = dynamic_cast<VXSelectPoseViewController*>(VXPickerScreens::topScreen()))
                          picker->downloadPackFinished(plat::Value());
                      });
}
