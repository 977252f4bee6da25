/*
 * Declares the settings screen controller, which is also its own animation and mail-compose
 * delegate, with the two user-defaults keys it flips. Test accessors expose the buttons and the
 * badge label that loadView builds; they stay null until then.
 */
#pragma once
// The settings screen: the watermark switch with its On/Off badge, the
// recommendation mail, the about screen, the background-music switch and
// back. Main thread.

#include <memory>

#include "kit/VXViewController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/MailComposeViewController.h"

namespace plat {
class Label;
class View;
}

namespace kit {
class VXBorderButton;
class VXZoomButton;
}  // namespace kit

namespace app {


// True means the watermark is off, and the badge then reads "Off".
inline constexpr const char* kWaterMarkOffKey = "waterMarkOff";
// True means the sound is off: the music is paused and the sound button shows the off image.
inline constexpr const char* kSoundOffKey = "soundOff";

// tellAFriend and aniChangeSound call shared_from_this, so an instance must be owned by a
// shared_ptr before either runs.
class VXSettingViewController : public kit::VXViewController,
                                public plat::AnimationDelegate,
                                public plat::MailComposeDelegate {
 public:
  VXSettingViewController();
  ~VXSettingViewController() override;

  void loadView() override;
  void loadSettingViews();
  void changeWaterMark();
  void rateForUs();
  void tellAFriend();
  void aboutAction();
  void soundChange();
  void aniChangeSound();
  // Nothing is done when the sound pulse ends.
  void animationDidStop(plat::Animation&, bool) override {}
  void mailComposeControllerDidFinish(plat::MailComposeViewController& controller, plat::MailComposeResult result,
                                      const plat::Error* error) override;
  // The recommendation mail's subject and HTML body.
  static std::string mailSubject();
  static std::string mailBody();

  // Parts, for tests.
  const std::shared_ptr<kit::VXBorderButton>& waterMarkButton() const { return waterMarkBt_; }
  // Returns the badge's label, not the badge view held in the similarly named waterMarkOnOff_.
  const std::shared_ptr<plat::Label>& waterMarkOnOff() const { return badgeLabel_; }
  const std::shared_ptr<kit::VXBorderButton>& rateUs() const { return rateUs_; }
  const std::shared_ptr<kit::VXBorderButton>& aboutBt() const { return aboutBt_; }
  const std::shared_ptr<kit::VXZoomButton>& backbt() const { return backbt_; }
  const std::shared_ptr<kit::VXZoomButton>& soundbt() const { return soundbt_; }

 private:
  void setSoundImage(bool soundOff);
  std::shared_ptr<kit::VXBorderButton> waterMarkBt_;
  // The red pill drawn on the watermark button; badgeLabel_ fills its bounds.
  std::shared_ptr<plat::View> waterMarkOnOff_;
  std::shared_ptr<plat::Label> badgeLabel_;
  std::shared_ptr<kit::VXBorderButton> rateUs_;
  std::shared_ptr<kit::VXBorderButton> aboutBt_;
  std::shared_ptr<kit::VXZoomButton> backbt_;
  std::shared_ptr<kit::VXZoomButton> soundbt_;
};

}  // namespace app
