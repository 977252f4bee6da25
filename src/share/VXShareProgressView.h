#pragma once
// The process-wide message box shown over the key window while something
// slow runs (saving a photo, an upload, the store's review catalogue): a
// dimming cover, the loading box with its text in the middle, and the mascot
// drawn in two halves hanging on the box's top edge. Not a view: it owns the
// views, makes them on demand and drops them together when the box closes,
// so the next opening builds them again. Main thread only.
#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/gfx/Geometry.h"
#include "share/ShareProgressService.h"

namespace kit {
class VXLoadingView;
}
namespace plat {
class ImageView;
class TapGestureRecognizer;
class View;
class Window;
}  // namespace plat

namespace share {

class VXShareProgressView final : public ShareProgressService,
                                  public std::enable_shared_from_this<VXShareProgressView> {
 public:
  // The box lies on the application's key window.
  VXShareProgressView();
  ~VXShareProgressView() override;
  VXShareProgressView(const VXShareProgressView&) = delete;
  VXShareProgressView& operator=(const VXShareProgressView&) = delete;

  static const std::shared_ptr<VXShareProgressView>& sharedInstance();

  void showUpdateProgress(const std::string& message) override;
  void updateMessage(const std::string& message, bool isClose) override;
  void progressFinished() override;
  void removeProgress(bool animated) override;
  bool isShown() const override;

  // Inner steps.
  void showAnimation();
  void dismissAnimation();
  void addConfirmAnimation();
  void addTapGesture();
  void removeTapGesture();
  void handleAlphaViewTap(plat::Point locationInWindow);
  void releaseAllViews();

  // The views while open (null when closed), for tests.
  const std::shared_ptr<kit::VXLoadingView>& progressHUD() const { return progressHUD_; }
  const std::shared_ptr<plat::View>& alphaView() const { return alphaView_; }
  const std::shared_ptr<plat::ImageView>& doneImageView() const { return doneImageView_; }
  bool hasTapGesture() const { return tapGesture_ != nullptr; }
  const std::shared_ptr<plat::ImageView>& vexloIconView();
  const std::shared_ptr<plat::ImageView>& vexloBackIconView();

 private:
  plat::Window* window() const;
  // Centres the box on the cover and hangs the mascot on its top edge.
  void layoutBox();
  void scheduleDismiss(double delay);

  std::shared_ptr<kit::VXLoadingView> progressHUD_;
  std::shared_ptr<plat::View> alphaView_;
  std::shared_ptr<plat::ImageView> vexloIconView_;
  std::shared_ptr<plat::ImageView> vexloBackIconView_;
  std::shared_ptr<plat::ImageView> doneImageView_;
  std::shared_ptr<plat::TapGestureRecognizer> tapGesture_;
  plat::Window* tapWindow_ = nullptr;
  plat::DelayedCall pendingDismiss_;
};

}  // namespace share
