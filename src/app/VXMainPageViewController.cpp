/*
 * Builds the home screen in loadView and sends its buttons to other screens through the services
 * passed in. The mascot view is made, placed and started there. Its animation stops and restarts
 * as the screen disappears and appears, and as the program goes to the background and back.
 * Buttons push screens made by the service factories through enter, which only logs when given a
 * null screen. Review mode is a flag: entryStoreReview sets it, and parseStoreXmlFinished clears
 * it, then shows the catalogue's message or opens the store.
 */
#include "app/VXMainPageViewController.h"

#include "kit/VXBundleImage.h"
#include "app/VXHomeLayout.h"
#include "app/VXHomeVexlo.h"
#include "app/VXMascotRandom.h"
#include "app/VXSettingViewController.h"
#include "kit/VXBorderButton.h"
#include "kit/VXCommonClass.h"
#include "kit/VXScreenRouter.h"
#include "kit/VXZoomButton.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/store/Bundle.h"
#include "platform/ui/Control.h"
#include "store/VXStoreButton.h"

namespace app {

namespace {
std::string text(const char* key) { return plat::Bundle::main().localizedString(key, ""); }
}  // namespace

VXMainPageViewController::VXMainPageViewController(VXAppServices services) : services_(std::move(services)) {
  services_.completed();
}

VXMainPageViewController::~VXMainPageViewController() = default;

void VXMainPageViewController::loadView() {
  kit::VXLargeAdsViewController::loadView();
  auto& root = *view();
  const VXHomeLayout layout = VXHomeLayout::forView(root.bounds().height(), kit::VXCommonClass::isTallScreen());

  vexloView_ = std::make_shared<VXHomeVexlo>(
      kit::VXBundleImage::named("home_vexlo_face.png"),
      VXMascotRandom::seedFromWallClock(plat::RunLoop::main().clock().wallNow()));
  // The frame is 305 by 185. With the anchor at (0.5, 0.7), setting the centre places that point:
  // x = 9 + 152.5 = 161.5, y = mascot top + 129.5. So the frame's top lands on the layout's mascot
  // top.
  vexloView_->setFrame(plat::Rect(9, 0, 305, 185));
  // Transforms of the layer pivot on this anchor, 70% of the way down the face rather than at its
  // middle.
  vexloView_->layer().setAnchorPoint({0.5, 0.7});
  vexloView_->setCenter({9 + 305 * 0.5, layout.mascot.minY() + 185 * 0.7});
  root.addSubview(vexloView_);
  vexloView_->startAnimation();

  settingBt_ = std::make_shared<kit::VXZoomButton>(layout.setting);
  auto gear = kit::VXBundleImage::named("home_setting.png");
  settingBt_->setBackgroundImage(gear, plat::kControlStateNormal);
  settingBt_->setBackgroundImage(gear, plat::kControlStateHighlighted);
  settingBt_->addTarget(this, [this](plat::Control&) { entrySetting(); }, plat::kControlEventTouchUpInside);
  root.addSubview(settingBt_);

  camerabt_ = std::make_shared<kit::VXBorderButton>(layout.buttons[0]);
  photobt_ = std::make_shared<kit::VXBorderButton>(layout.buttons[1]);
  marketbt_ = std::make_shared<store::VXStoreButton>(layout.buttons[2]);
  // One table wires the three large buttons: each gets a title key and the member function to call
  // on touch-up.
  struct Entry {
    kit::VXBorderButton* button;
    const char* title;
    void (VXMainPageViewController::*action)();
  } entries[] = {
      {camerabt_.get(), "Take Photo", &VXMainPageViewController::entryCamera},
      {photobt_.get(), "Choose a Photo", &VXMainPageViewController::selectPhoto},
      {marketbt_.get(), "Store", &VXMainPageViewController::entryMarket},
  };
  for (const auto& e : entries) {
    e.button->setTitle(text(e.title));
    // The member pointer is copied into the lambda because e refers to a local array that is gone
    // once loadView returns.
    auto action = e.action;
    e.button->addTarget(this, [this, action](plat::Control&) { (this->*action)(); }, plat::kControlEventTouchUpInside);
    // The view tree takes a shared owner of the button, recovered from the raw pointer in the
    // table.
    root.addSubview(e.button->shared_from_this());
  }
  // Applies the mark that showStoreNewMark recorded before the button existed, with the second
  // argument false.
  if (storeNewMark_) marketbt_->showNewMark(true, false);
  // Keeps the mascot above the buttons added after it.
  root.bringSubviewToFront(vexloView_.get());
}

void VXMainPageViewController::viewDidAppear(bool animated) {
  kit::VXLargeAdsViewController::viewDidAppear(animated);
  vexloView_->startAnimation();
}

void VXMainPageViewController::viewWillDisappear(bool animated) {
  vexloView_->stopAnimation();
  kit::VXLargeAdsViewController::viewWillDisappear(animated);
}

void VXMainPageViewController::ViewDidEnterBackground() {
  // vexloView_ stays null until loadView runs, hence the check.
  if (vexloView_) vexloView_->stopAnimation();
}

void VXMainPageViewController::ViewWillEnterForeground() {
  kit::VXLargeAdsViewController::ViewWillEnterForeground();
  if (vexloView_) vexloView_->startAnimation();
}

void VXMainPageViewController::enter(std::shared_ptr<plat::ViewController> screen) {
  // A factory may return null; the tap then only logs.
  if (!screen) {
    plat::Log::write("VXMainPageViewController: that screen is not available in this build");
    return;
  }
  // The transition holds the screen until the stack does; once popped, the
  // screen lives only as long as its own transition handler runs.
  pushInViewController(screen, true);
}

void VXMainPageViewController::entryCamera() {
  // The camera entry stops the mascot before pushing; the other entries leave that to
  // viewWillDisappear.
  vexloView_->stopAnimation();
  enter(services_.cameraScreens->makeCameraScreen());
}

void VXMainPageViewController::selectPhoto() { enter(services_.cameraScreens->makePhotoPicker()); }

void VXMainPageViewController::entryMarket() { enter(services_.storeScreens->makeStoreScreen()); }

void VXMainPageViewController::entrySetting() { enter(std::make_shared<VXSettingViewController>()); }

void VXMainPageViewController::entryStoreReview() {
  // Marks review mode, so parseStoreXmlFinished acts and isReviewingApp reports true until the
  // fetch finishes.
  isLongpress_ = true;
  services_.progress->showUpdateProgress(text("Loading, please wait..."));
  services_.storeCatalog->downloadReviewStore();
}

void VXMainPageViewController::parseStoreXmlFinished(const std::optional<std::string>& message) {
  // A finished parse that entryStoreReview did not ask for is ignored.
  if (!isLongpress_) return;
  isLongpress_ = false;
  // A non-empty message is shown in the progress view, and the store is not opened.
  if (message && !message->empty()) {
    services_.progress->updateMessage(*message, true);
    return;
  }
  services_.progress->removeProgress(false);
  enter(services_.storeScreens->makeStoreScreen());
}

void VXMainPageViewController::showStoreNewMark(bool show) {
  storeNewMark_ = show;
  // Before loadView the value is only stored, for loadView to apply.
  if (!marketbt_) return;
  const bool onTop = kit::VXScreenRouter::isOnTop(*this);
  // The second argument is true only when the mark is being shown while this screen is on top of
  // the router.
  marketbt_->showNewMark(show, show && onTop);
}

}  // namespace app
