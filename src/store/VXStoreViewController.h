#pragma once
// The store screen: the catalogue's entries as a row of large pack boxes
// with the entry's name above and its description below, and one action
// button for the centred entry (download, update, or unlock by rating).
// Tapping the centred box opens the pack: the boxes shrink into a small row
// at the bottom, the box opens and the pack's cards fill the middle; tapping
// the small centred box closes it again. Downloads run in the pack download
// dialog over the screen. The screen leaves through its back button.
//
// The card carousel lives above the store; the screen makes it through the
// factory the shell hands it (none: an open pack shows no cards). Main
// thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/RatePromptDelegate.h"
#include "kit/VXCustomAlterViewDelegate.h"
#include "kit/VXViewController.h"
#include "store/VXCardCarouselStoreScreen.h"
#include "store/VXPackCarouselOwner.h"
#include "store/VXPackDownloadScreens.h"
#include "store/VXStoreCardCarousel.h"
#include "store/VXStoreHomeScreen.h"

namespace plat {
class GestureRecognizer;
class Label;
class SwipeGestureRecognizer;
class View;
}  // namespace plat

namespace kit {
class OutlineLabel;
class VXZoomButton;
}  // namespace kit

namespace pose {
class VXPackObject;
}

namespace store {

class VXBigPackCarousel;
class VXPackActionButton;
class VXSmallPackCarousel;
class VXProgressAlterView;

class VXStoreViewController : public kit::VXViewController,
                              public VXStoreScreenKind,
                              public VXPackDownloadStoreScreen,
                              public VXCardCarouselStoreScreen,
                              public VXPackCarouselOwner,
                              public kit::RatePromptDelegate,
                              public kit::VXCustomAlterViewDelegate {
 public:
  static constexpr double kTextFade = 0.2;
  static constexpr double kFadeIn = 0.3;

  explicit VXStoreViewController(VXStoreCardCarouselFactory cardCarousels = nullptr);
  ~VXStoreViewController() override;

  void loadView() override;
  void viewDidAppear(bool animated) override;
  void backAction() override;

  // The centred entry's texts and action.
  void changeTitle(const std::string& text) override;
  void changeDetail(const std::string& text) override;
  void changePurchaseStatus(const std::optional<std::string>& status, long packIndex) override;
  // The download dialog's word that an entry may have changed: shows the
  // action for its status now (a bundle's -1: the centred entry's).
  void changePurchaseStatus(const std::optional<plat::Dictionary>& record, long packIndex) override;

  // Opening and closing a pack.
  void switchPacklist(long index) override;
  void boxChangeToSmallFinishedAnimation() override;
  void showPackCards(long index) override;
  void switchToBigPackList(long index) override;
  // The carousels report while this screen is on top.
  bool isTopScreen() const override;
  void addFadeInOutAni(plat::View& view);
  // True while the open-pack state shows.
  bool isPackOpen() const;

  // Reports from the catalogue, the card carousel and the download dialog.
  void parseStoreXmlFinished(const std::optional<std::string>& message) override;
  void changePackIndex(const std::optional<std::string>& counter) override;
  void selectPackCard() override;
  void flyToBoxFinishedAnimation() override;
  void packDownloadFinished(const std::optional<std::string>& message) override;
  void downloadPackFinished(const plat::Value& record) override;
  void loadCardFinished(const std::optional<std::string>& message) override;

  void ratePromptDidDismissModalView(kit::RatePrompt&, bool animated) override;
  void customAlertView(kit::VXCustomAlterView& alert, int clickedButtonAtIndex) override;

  long getCurPackIndex() const;
  void purchaseProduct();
  void startDownloadPack(const std::string& message);
  void startDownloadMultiPacks(const std::string& message, const std::vector<std::string>& packs);
  void rateUsOnAppstore();
  void addPurchaseAnimation();
  void leftSwipeDetail();
  void rightSwipeDetail();
  void removeSwipeGesture();

  // Views, made on first use where the screen makes them lazily.
  kit::OutlineLabel& titleLabel();
  plat::Label& detailLabel();
  kit::OutlineLabel& indexLabel();
  kit::OutlineLabel& downloadedLabel();
  VXPackActionButton& purchaseBt();
  const std::shared_ptr<VXBigPackCarousel>& bigBoxView() const { return bigBoxView_; }
  const std::shared_ptr<VXSmallPackCarousel>& smallBoxView() const { return smallBoxView_; }
  const std::shared_ptr<VXStoreCardCarousel>& cardCarousel() const { return cardCarousel_; }
  const std::shared_ptr<VXProgressAlterView>& packDownloadView() const { return packDownloadView_; }
  const std::shared_ptr<kit::VXZoomButton>& backButton() const { return backbt_; }
  bool hasIndexLabel() const { return indexLabel_ != nullptr; }
  const std::shared_ptr<kit::OutlineLabel>& downloadedLabelIfMade() const { return downloadedLabel_; }

 private:
  void layoutDetailLabel();
  // A failed refresh that keeps the list: its message goes above the title.
  void placeRefreshMessage();
  void crossFade(plat::Label& label, const std::string& text);
  void closePack(long index);
  void showDownloadBox(const std::string& message, long packIndex, const std::vector<std::string>& packs);
  // Shows the action for the entry at `packIndex` from its current status.
  void refreshAction(long packIndex);
  std::shared_ptr<kit::OutlineLabel> makeOutlineLabel(const plat::Rect& frame, double fontSize);
  std::weak_ptr<VXStoreViewController> weakSelf();
  // This screen as its carousels' owner; empty while no one owns the screen.
  std::weak_ptr<VXPackCarouselOwner> weakOwner();

  VXStoreCardCarouselFactory cardCarousels_;
  bool tall_ = false;
  std::shared_ptr<kit::VXZoomButton> backbt_;
  std::shared_ptr<VXPackActionButton> purchaseBt_;
  std::shared_ptr<VXBigPackCarousel> bigBoxView_;
  std::shared_ptr<VXSmallPackCarousel> smallBoxView_;
  std::shared_ptr<kit::OutlineLabel> titleLabel_;
  std::shared_ptr<plat::Label> detailLabel_;
  std::shared_ptr<kit::OutlineLabel> indexLabel_;
  std::shared_ptr<kit::OutlineLabel> downloadedLabel_;
  std::shared_ptr<VXStoreCardCarousel> cardCarousel_;
  std::shared_ptr<VXProgressAlterView> packDownloadView_;
  std::shared_ptr<pose::VXPackObject> packObject_;
  std::shared_ptr<plat::SwipeGestureRecognizer> leftSwipeGesture_;
  std::shared_ptr<plat::SwipeGestureRecognizer> rightSwipeGesture_;
};

}  // namespace store
