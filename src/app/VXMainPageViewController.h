#pragma once
// The home screen, root of the navigation stack: the mascot at the top, the
// three large buttons (take a photo, choose a photo, store) and the round
// settings button. A long press on the store button fetches the review
// catalogue first ("review mode"). Main thread.

#include "store/VXStoreHomeScreen.h"
#include <memory>
#include <optional>
#include <string>

#include "app/VXAppServices.h"
#include "kit/VXLargeAdsViewController.h"

namespace kit {
class VXBorderButton;
class VXZoomButton;
}  // namespace kit
namespace store {
class VXStoreButton;
}

namespace app {

class VXHomeVexlo;

class VXMainPageViewController : public kit::VXLargeAdsViewController, public store::VXStoreHomeScreen {
 public:
  explicit VXMainPageViewController(VXAppServices services);
  ~VXMainPageViewController() override;

  void loadView() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void ViewDidEnterBackground() override;
  void ViewWillEnterForeground() override;
  void parseStoreXmlFinished(const std::optional<std::string>& message) override;

  void entryCamera();
  void selectPhoto();
  void entryMarket();
  void entrySetting();
  void entryStoreReview() override;
  bool isReviewingApp() const override { return isLongpress_; }
  void showStoreNewMark(bool show) override;

  // Parts, for tests.
  const std::shared_ptr<VXHomeVexlo>& vexloView() const { return vexloView_; }
  const std::shared_ptr<kit::VXZoomButton>& settingBt() const { return settingBt_; }
  const std::shared_ptr<kit::VXBorderButton>& camerabt() const { return camerabt_; }
  const std::shared_ptr<kit::VXBorderButton>& photobt() const { return photobt_; }
  const std::shared_ptr<store::VXStoreButton>& marketbt() const { return marketbt_; }

 private:
  // Forward transition to `screen`; nothing while that subsystem is not wired in.
  void enter(std::shared_ptr<plat::ViewController> screen);
  VXAppServices services_;
  std::shared_ptr<VXHomeVexlo> vexloView_;
  std::shared_ptr<kit::VXZoomButton> settingBt_;
  std::shared_ptr<kit::VXBorderButton> camerabt_;
  std::shared_ptr<kit::VXBorderButton> photobt_;
  std::shared_ptr<store::VXStoreButton> marketbt_;
  bool isLongpress_ = false;
  // The catalogue's last word on the "new" mark, kept for a button not made yet.
  bool storeNewMark_ = false;
};

}  // namespace app
