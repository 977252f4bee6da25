#pragma once
// The pack download dialog: a dimming layer over the whole screen, the
// download box (`VXDownloadPackView`) dropping in with the mascot peeking
// over its top edge, and the closing slide. Showing it starts the download;
// its end arms a tap above or below the box to close it and closes it
// 2.0 s later in any case, so a failed download never leaves it hanging.
// When the closing slide ends, the top screen hears of it: a store screen
// through `packDownloadFinished`, a pose picker through
// `downloadPackFinished` with null. The screen that made the dialog removes
// it. Main thread only.
//
// Order of use: construct, add to the screen's view, `setPackIndex` and/or
// `setPacksArray`, `setLoadingMessage`, `showAnimation`.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

namespace plat {
class GestureRecognizer;
class ImageView;
}  // namespace plat

namespace store {

class VXDownloadPackView;

class VXProgressAlterView : public plat::View {
 public:
  static constexpr double kFadeDuration = 0.3;
  static constexpr double kDimmedAlpha = 0.6;
  static constexpr double kCloseDelay = 2.0;
  static constexpr double kBoxWidth = 320;
  static constexpr double kBoxHeight = 220;

  explicit VXProgressAlterView(const plat::Rect& frame);
  ~VXProgressAlterView() override;

  void setPackIndex(long index);
  long packIndex() const;
  // The product ids of a bundle's packs.
  void setPacksArray(const std::vector<std::string>& ids);
  void setLoadingMessage(const std::string& message);

  // Shows the dialog; the download starts when the screen has dimmed.
  void showAnimation();
  void dismissAnimation();
  // The cancel button: stops the download, removes its partial archive and
  // closes; once the pack in hand is going in place the cancel is refused
  // (the button goes) and the dialog ends as for any finished pack.
  void cancelDownloadPack();
  // The download has ended (nothing: success, else the reason shown).
  void packDownloadFinished(const std::optional<std::string>& message);
  void handleAlphaViewTap(plat::GestureRecognizer& recognizer);

  const std::shared_ptr<plat::View>& alphaView() const { return alphaView_; }
  const std::shared_ptr<VXDownloadPackView>& downloadView() const { return downloadView_; }
  const std::shared_ptr<plat::ImageView>& vexloIconView() const { return vexloIconView_; }
  const std::shared_ptr<plat::ImageView>& vexloBackIconView() const { return vexloBackIconView_; }
  bool hasTapGesture() const { return tapGesture_ != nullptr; }
  // True once the closing slide has ended.
  bool isDismissed() const { return dismissed_; }
  // A screen about to show a dialog: one in `dialog` whose close has begun
  // (its download ended or cancelled) or ended makes way at once, so a tap
  // that asks for a download while the old box falls out starts it; the old
  // one, taken off the screen, tells no one of its close. One still up stays.
  static void makeWay(std::shared_ptr<VXProgressAlterView>& dialog);

 private:
  void addTapGesture();
  void removeTapGesture();
  void dismissed();

  std::shared_ptr<plat::View> alphaView_;
  std::shared_ptr<VXDownloadPackView> downloadView_;
  std::shared_ptr<plat::ImageView> vexloIconView_, vexloBackIconView_;
  std::shared_ptr<plat::GestureRecognizer> tapGesture_;
  plat::DelayedCall closeCall_;
  bool dismissing_ = false;
  bool dismissed_ = false;
  // Kept so the box can still be asked for its index after the close.
  long packIndex_ = -1;
};

}  // namespace store
