/*
 * Builds the settings screen's buttons from a layout sized to the root view, and wires each
 * touch-up to a member action. The watermark and sound switches read their user-defaults key, flip
 * it, write it at once and then update the badge text or the button image to match. Tell a Friend
 * presents an HTML mail composer with this controller as its delegate and dismisses it on finish;
 * About pushes the about screen. A sound change also pauses or plays the delegate's music and
 * pulses the sound button.
 */
#include "app/VXSettingViewController.h"

#include "app/VXAboutViewController.h"
#include "app/VXAppStorePage.h"
#include "kit/VXScreenRouter.h"
#include "platform/core/Format.h"
#include "kit/VXBundleImage.h"
#include "app/VXHomeLayout.h"
#include "kit/VXAppDelegateServices.h"
#include "kit/VXBorderButton.h"
#include "kit/VXCommonClass.h"
#include "kit/VXZoomButton.h"
#include "platform/core/Log.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace app {

namespace {

// Gives the localized title for key from the main bundle; every visible title goes through this.
std::string text(const char* key) { return plat::Bundle::main().localizedString(key, ""); }

// The badge: a red pill with white text, 44 x 26 points.
constexpr double kBadgeWidth = 44, kBadgeHeight = 26;

}  // namespace

VXSettingViewController::VXSettingViewController() = default;
VXSettingViewController::~VXSettingViewController() = default;

void VXSettingViewController::loadView() {
  // The base class makes the root view first, and loadSettingViews dereferences view() and reads
  // its bounds.
  kit::VXViewController::loadView();
  loadSettingViews();
}

void VXSettingViewController::loadSettingViews() {
  auto& root = *view();
  auto& defaults = plat::UserDefaults::standard();
  // The layout depends on the root's height and on the tall-screen test, so the view must already
  // be sized when this runs.
  const VXSettingLayout l = VXSettingLayout::forView(root.bounds().height(), kit::VXCommonClass::isTallScreen());
  // on(self, action) makes a control handler that ignores the sender and calls self->*action; self
  // is captured as a plain pointer, not an owning one.
  auto on = [this](auto* self, auto action) {
    return [self, action](plat::Control&) { (self->*action)(); };
  };

  waterMarkBt_ = std::make_shared<kit::VXBorderButton>(l.watermark);
  waterMarkBt_->setTitle(text("Watermark"));
  waterMarkBt_->addTarget(this, on(this, &VXSettingViewController::changeWaterMark), plat::kControlEventTouchUpInside);
  root.addSubview(waterMarkBt_);

  waterMarkOnOff_ = std::make_shared<plat::View>(plat::Rect(0, 0, kBadgeWidth, kBadgeHeight));
  waterMarkOnOff_->setBackgroundColor(plat::Color::rgb(214, 40, 40));
  // A corner radius of half the height rounds the ends into a pill: 26 / 2 = 13 points.
  waterMarkOnOff_->layer().setCornerRadius(kBadgeHeight / 2);
  waterMarkOnOff_->layer().setBorderWidth(2);
  waterMarkOnOff_->layer().setBorderColor(plat::Color::white());
  // Touches on the badge go to the watermark button beneath it.
  waterMarkOnOff_->setUserInteractionEnabled(false);
  badgeLabel_ = std::make_shared<plat::Label>(waterMarkOnOff_->bounds());
  badgeLabel_->setFont(plat::Font("DoctorSoosBold", 20));
  badgeLabel_->setTextColor(plat::Color::white());
  badgeLabel_->setTextAlignment(plat::TextAlignment::Center);
  badgeLabel_->setBackgroundColor(plat::Color::clear());
  // The key stores "off", so true shows "Off" and false shows "On".
  badgeLabel_->setText(text(defaults.boolForKey(kWaterMarkOffKey) ? "Off" : "On"));
  waterMarkOnOff_->addSubview(badgeLabel_);
  // The badge's centre is 15 points in from the button's right edge and 6 points down, so its
  // 26-point height pokes 13 - 6 = 7 points above the button's top.
  waterMarkOnOff_->setCenter({l.watermark.width() - 15, 6});
  waterMarkBt_->addSubview(waterMarkOnOff_);

  rateUs_ = std::make_shared<kit::VXBorderButton>(l.tellAFriend);
  rateUs_->setTitle(text("Tell a Friend"));
  rateUs_->addTarget(this, on(this, &VXSettingViewController::rateForUs), plat::kControlEventTouchUpInside);
  root.addSubview(rateUs_);

  aboutBt_ = std::make_shared<kit::VXBorderButton>(l.about);
  aboutBt_->setTitle(text("About"));
  aboutBt_->addTarget(this, on(this, &VXSettingViewController::aboutAction), plat::kControlEventTouchUpInside);
  root.addSubview(aboutBt_);

  backbt_ = std::make_shared<kit::VXZoomButton>(l.back);
  auto back = kit::VXBundleImage::named("btn_back.png");
  backbt_->setBackgroundImage(back, plat::kControlStateNormal);
  backbt_->setBackgroundImage(back, plat::kControlStateHighlighted);
  backbt_->addTarget(this, [this](plat::Control&) { backAction(); }, plat::kControlEventTouchUpInside);
  root.addSubview(backbt_);

  soundbt_ = std::make_shared<kit::VXZoomButton>(l.sound);
  // The stored flag chooses the first image before any touch.
  setSoundImage(defaults.boolForKey(kSoundOffKey));
  soundbt_->addTarget(this, on(this, &VXSettingViewController::soundChange), plat::kControlEventTouchUpInside);
  root.addSubview(soundbt_);
}

// Normal and highlighted get the same image, so pressing does not swap it.
void VXSettingViewController::setSoundImage(bool soundOff) {
  auto image = kit::VXBundleImage::named(soundOff ? "set_vol_off.png" : "set_vol_on.png");
  soundbt_->setBackgroundImage(image, plat::kControlStateNormal);
  soundbt_->setBackgroundImage(image, plat::kControlStateHighlighted);
}

void VXSettingViewController::changeWaterMark() {
  auto& defaults = plat::UserDefaults::standard();
  // The badge text and the stored flag both flip from this one read, so they stay in step;
  // synchronize writes the change at once.
  const bool wasOff = defaults.boolForKey(kWaterMarkOffKey);
  badgeLabel_->setText(text(wasOff ? "On" : "Off"));
  defaults.setBool(!wasOff, kWaterMarkOffKey);
  defaults.synchronize();
}

void VXSettingViewController::rateForUs() { tellAFriend(); }

std::string VXSettingViewController::mailSubject() {
  // The bundle's display name fills the %@ of the localized subject.
  return plat::format(text("Check out %@"),
                      plat::Bundle::main().objectForInfoDictionaryKey("CFBundleDisplayName").asString());
}

// Joins an intro line, the app icon, the name with its category, an empty line and the store badge
// linked to the store page into HTML; the intro and category strings are fixed English and are not
// localized.
std::string VXSettingViewController::mailBody() {
  const std::string name = plat::Bundle::main().objectForInfoDictionaryKey("CFBundleDisplayName").asString();
  const std::string link = plat::format("<a href=%@> <img src=%@ width=\"180\" height=\"34\"/> </a>",
                                        VXAppStorePage::url(), VXAppStorePage::storeBadgeImageURL());
  const std::string info = plat::format("<br /> <br /> %@ <br /> %@: %@", name, "Category", "Photo & Video");
  const std::string icon = plat::format("<img src=%@ width=\"100\" height=\"100\"/> ", VXAppStorePage::appIconImageURL());
  return plat::format("<br /> %@ <br /> <br /> %@ %@ <br /> %@ <br /> %@", "Check out this application on the App Store:",
                      icon, info, "", link);
}

void VXSettingViewController::tellAFriend() {
  // With no mail account an alert asks for one and no composer is made.
  if (!plat::MailComposeViewController::canSendMail()) {
    kit::VXCommonClass::alertWithMessage(text("Please set up a mail account."), "");
    return;
  }
  auto composer = std::make_shared<plat::MailComposeViewController>();
  // This aliasing shared_ptr shares ownership of the whole controller while pointing at its
  // MailComposeDelegate base, so the composer keeps the controller alive. shared_from_this needs
  // the controller to be held by a shared_ptr already.
  composer->setMailComposeDelegate(
      std::shared_ptr<plat::MailComposeDelegate>(shared_from_this(), static_cast<plat::MailComposeDelegate*>(this)));
  composer->setSubject(mailSubject());
  composer->setMessageBody(mailBody(), true);
  // With no top screen the composer is dropped unshown.
  if (auto* top = kit::VXScreenRouter::topScreen()) top->presentViewController(composer, true);
}

void VXSettingViewController::mailComposeControllerDidFinish(plat::MailComposeViewController&, plat::MailComposeResult,
                                                             const plat::Error*) {
  // The result and error are ignored, and the topmost screen is asked to dismiss what it presents,
  // with animation.
  if (auto* top = kit::VXScreenRouter::topScreen()) top->dismissViewController(true);
}

void VXSettingViewController::aboutAction() {
  pushInViewController(std::make_shared<VXAboutViewController>(), true);
}

void VXSettingViewController::soundChange() {
  auto& defaults = plat::UserDefaults::standard();
  // This is the new value, the inverse of the stored one.
  const bool soundOff = !defaults.boolForKey(kSoundOffKey);
  defaults.setBool(soundOff, kSoundOffKey);
  // Written at once: the music and tip-sound rules read it on other screens,
  // and a switch the user made must survive the process ending.
  defaults.synchronize();
  setSoundImage(soundOff);
  // With no shared delegate only the stored flag, the image and the pulse change.
  if (auto* delegate = kit::VXAppDelegateServices::shared()) {
    if (soundOff) delegate->pauseMusic();
    else delegate->playMusic();
  }
  aniChangeSound();
}

// Runs a 0.3 s keyframe pulse: scale 1.05 at the start, 0.95 at 45% (0.135 s), identity at the
// end, easing in and out on both legs. Fill mode Both holds the first frame before the start and
// the last after the end. The delegate uses the same aliasing ownership as the mail composer.
void VXSettingViewController::aniChangeSound() {
  using plat::AnimationValue;
  using plat::Transform3D;
  auto pulse = plat::KeyframeAnimation::make("transform");
  pulse->setValues({AnimationValue(Transform3D::makeScale(1.05, 1.05, 1)),
                    AnimationValue(Transform3D::makeScale(0.95, 0.95, 1)), AnimationValue(Transform3D::identity())});
  pulse->setKeyTimes({0, 0.45, 1});
  pulse->setTimingFunctions({plat::TimingFunction::named("easeInEaseOut"), plat::TimingFunction::named("easeInEaseOut")});
  pulse->setDuration(0.3);
  pulse->setFillMode(plat::FillMode::Both);
  pulse->setDelegate(std::shared_ptr<plat::AnimationDelegate>(shared_from_this(), static_cast<plat::AnimationDelegate*>(this)));
  soundbt_->layer().addAnimation(pulse, "Sound Scale");
}

}  // namespace app
