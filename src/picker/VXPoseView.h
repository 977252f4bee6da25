#pragma once
// The pose picker's content: the card counter at the top, the card carousel
// below it, the pack carousel, the pack title, the back button and the
// download button at the bottom, and a description shown in place of the
// cards when the pack carousel asks for one. Views are made on first use.
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "platform/ui/ImageView.h"
#include "picker/VXPoseLayout.h"
#include "store/VXCameraCarouselHost.h"

namespace kit {
class OutlineLabel;
class VXBorderButton;
class VXZoomButton;
}  // namespace kit
namespace plat {
class Label;
}

class VXCardCarousel;
namespace store {
class VXCameraCarousel;
class VXProgressAlterView;
}

class VXPoseView : public plat::ImageView, public store::VXCameraCarouselHost {
 public:
  static constexpr double kTitleFade = 0.2;
  static constexpr double kDescriptionFade = 0.3;
  static constexpr double kScrollCardDelay = 1.5;

  // Builds the layout; `tallScreen` is the 640 x 1136 pixel screen.
  VXPoseView(const plat::Rect& frame, bool tallScreen);
  // Call once after construction (it needs the view's shared owner): makes
  // the views and schedules `delayScrollCard`.
  void setUp();

  const std::shared_ptr<kit::VXZoomButton>& backButton() const { return backButton_; }
  void setBackButton(std::shared_ptr<kit::VXZoomButton> b) { backButton_ = std::move(b); }
  kit::OutlineLabel& titleLabel();
  kit::OutlineLabel& indexLabel();
  VXCardCarousel& cardCarousel();
  store::VXCameraCarousel& smallCarousel();
  kit::VXBorderButton& downloadBt();
  const std::shared_ptr<kit::VXBorderButton>& downloadBtIfMade() const { return downloadBt_; }
  void setDownloadBt(std::shared_ptr<kit::VXBorderButton> b) { downloadBt_ = std::move(b); }
  const std::shared_ptr<plat::Label>& description() const { return description_; }
  const std::shared_ptr<store::VXProgressAlterView>& packDownloadView() const { return packDownloadView_; }
  long downloadPackIndex() const { return downloadPackIndex_; }
  const VXPoseLayout& layout() const { return layout_; }

  void changeTitle(const std::string& text) override;
  void changeImageIndex(const std::optional<std::string>& text);
  void showPackCards(long catalogueIndex) override;
  void showLocalPackCards(const std::string& documentPath, const std::string& productId) override;
  void showCardDescription(const std::optional<std::string>& text) override;

  void downloadPosePack();
  void redownloadPosePack();
  void downloadPackFinished(const plat::Value& record);
  void loadCardFinished(const std::optional<std::string>& error);
  void cancelImageLoading();
  // Scrolls the card carousel to the camera's last card ("cameraPosePath").
  void delayScrollCard();

 private:
  void fadeText(kit::OutlineLabel& label, const std::optional<std::string>& text);
  void prepareCardCarousel();
  VXPoseLayout layout_;
  std::shared_ptr<kit::VXZoomButton> backButton_;
  std::shared_ptr<kit::OutlineLabel> titleLabel_;
  std::shared_ptr<kit::OutlineLabel> indexLabel_;
  std::shared_ptr<VXCardCarousel> cardCarousel_;
  std::shared_ptr<store::VXCameraCarousel> smallCarousel_;
  std::shared_ptr<plat::Label> description_;
  std::shared_ptr<kit::VXBorderButton> downloadBt_;
  std::shared_ptr<store::VXProgressAlterView> packDownloadView_;
  long downloadPackIndex_ = -1;
};
