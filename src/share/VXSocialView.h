#pragma once
// The share overlay laid over the whole window when the user shares a
// finished photo: it dims the screen, slides up the share panel with the
// mascot peeking over its edge and a close button, and waits for a choice.
// A tile, the close button or a tap above or below the panel starts its
// exit; once the overlay has left the window it hands the chosen tile's
// index to the share object. The overlay is used once.
//
// Main thread only. The key window is blind to touches during the 0.2 s
// entrance and from the first choice until the overlay is gone, so a choice
// is final and starts exactly one road.

#include <cstdint>
#include <memory>

#include "platform/ui/View.h"

namespace kit {
class VXZoomButton;
}
namespace plat {
class ImageView;
class TapGestureRecognizer;
}  // namespace plat

namespace share {

class VXSharePhotoView;
class VXShareObject;

class VXSocialView : public plat::View {
 public:
  static constexpr const char* kScaleIconKey = "Scale Icon";

  // `shareObject` receives the choice.
  VXSocialView(const plat::Rect& frame, std::shared_ptr<VXShareObject> shareObject);
  ~VXSocialView() override;

  // Builds what is missing and starts the entrance.
  void animationShow();
  void addShowAnimation();
  // Starts the exit; the hand-off follows when it ends.
  void dismissShareViewAnimation();
  // Exit without a choice (the close button, a tap outside the panel).
  void closeShareView();
  void handleAlphaViewTap(plat::Point location);
  // A tile's choice.
  void didSelectdIndex(int32_t index);
  // Takes every view down and the overlay off the window.
  void removeShareView();

  // The parts while shown, for tests (null before `animationShow` and after
  // removal).
  const std::shared_ptr<plat::View>& alphaView() const { return alphaView_; }
  const std::shared_ptr<VXSharePhotoView>& shareView() const { return shareView_; }
  const std::shared_ptr<plat::ImageView>& vexloIconView() const { return vexloIconView_; }
  const std::shared_ptr<kit::VXZoomButton>& closeBt() const { return closeBt_; }
  bool hasTapGesture() const { return tapGesture_ != nullptr; }
  int32_t shareIndex() const { return shareIndex_; }

 private:
  void detachTapGesture();
  static void setWindowInteraction(bool enabled);

  std::shared_ptr<VXShareObject> shareObject_;
  std::shared_ptr<plat::TapGestureRecognizer> tapGesture_;
  std::shared_ptr<plat::View> alphaView_;
  std::shared_ptr<kit::VXZoomButton> closeBt_;
  std::shared_ptr<plat::ImageView> vexloIconView_;
  std::shared_ptr<VXSharePhotoView> shareView_;
  int32_t shareIndex_ = 0;
  // Set by the first choice: later ones are ignored and the entrance no
  // longer gives the window its touches back.
  bool dismissing_ = false;
};

}  // namespace share
