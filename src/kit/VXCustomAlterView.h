#pragma once
// The program's modal alert: dims the key window, drops a message box in
// from above with a bounce, peeks the mascot over the box's top edge and
// reports which of up to two buttons closed it. The close button, a tap
// above or below the box, and (for a box with only a close button) a 3 s
// timer close it without a report.
//
// One close runs once: whichever way it starts, later close requests, the
// pending timer and the other closing animations' reports are ignored, and
// the delegate hears one index at most. Main thread only; the key window
// holds the alert while it is up.

#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

namespace plat {
class GestureRecognizer;
class ImageView;
}  // namespace plat

namespace kit {

class VXCustomAlterViewDelegate;
class VXMessageBoxView;

class VXCustomAlterView : public plat::View, public plat::AnimationDelegate {
 public:
  // Tag of the dimming view; at most one alert shows at a time.
  static constexpr long kAlphaViewTag = 12345;
  static constexpr double kAutoCloseDelay = 3.0;

  // Removes the dimming view of an alert still on the key window (so a new
  // alert can show over it); an empty title means none. With `isClose` the
  // box gets its close button.
  static std::shared_ptr<VXCustomAlterView> create(const std::string& title, const std::string& message, bool isClose,
                                                   std::weak_ptr<VXCustomAlterViewDelegate> delegate);
  ~VXCustomAlterView() override;

  void addButtonWithTitle1(const std::string& title);
  void addButtonWithTitle2(const std::string& title);
  void addImage(std::shared_ptr<plat::Image> image);

  // Presents the alert on the key window; does nothing while another alert's
  // dimming view is there.
  void show();
  // Removes the alert at once, without animation or report.
  void dismiss();

  void buttonActon1();
  void buttonActon2();
  void closeBtAction();
  void animationDealIndex(int index);
  void handleAlphaViewTap(plat::GestureRecognizer& recognizer);
  void animationDidStop(plat::Animation& animation, bool finished) override;

  std::shared_ptr<VXCustomAlterViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VXCustomAlterViewDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<VXMessageBoxView>& messageBox();
  const std::shared_ptr<plat::ImageView>& vexloIconView();
  const std::shared_ptr<plat::ImageView>& vexloBackIconView();
  const std::shared_ptr<plat::View>& alphaView() const { return alphaView_; }
  int selectedIndex() const { return selectedIndex_; }

  explicit VXCustomAlterView(const plat::Rect& frame);

 private:
  void closeMessageBox();
  void addPushInAnimation();
  void removeMySelf();
  void removeTapGesture();
  double closeButtonOffset() const;

  std::weak_ptr<VXCustomAlterViewDelegate> delegate_;
  std::shared_ptr<VXMessageBoxView> messageBox_;
  std::shared_ptr<plat::ImageView> vexloIconView_, vexloBackIconView_;
  std::shared_ptr<plat::View> alphaView_;
  std::shared_ptr<plat::GestureRecognizer> tapGesture_;
  int selectedIndex_ = -1;
  plat::DelayedCall autoClose_;
  bool closing_ = false;
  bool closed_ = false;
};

}  // namespace kit
