/*
 * Builds the about screen in loadView: a scroll view between the top margin and the back button,
 * holding the artwork and a multi-line label with the version line and credits. The scroll content
 * is as tall as the label's bottom edge. The back button at the bottom left calls backAction.
 */
#include "app/VXAboutViewController.h"

#include "kit/VXBundleImage.h"
#include "kit/VXCommonClass.h"
#include "kit/VXZoomButton.h"
#include "platform/core/Format.h"
#include "platform/store/Bundle.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace app {

const char* VXAboutViewController::credits() {
  return "\n\nA camera that helps you pose.\n\n"
         "Pick a pose, line yourself up with its guide and take the picture.\n\n"
         "Music, sounds and artwork were made for this application.\n\n"
         "This application is provided as is, without warranty of any kind. "
         "Photos stay on your device unless you share them.";
}

void VXAboutViewController::loadView() {
  kit::VXViewController::loadView();
  auto& root = *view();
  const double height = root.bounds().height();
  // Tall screens leave 55 points above the content, others 20.
  const double top = kit::VXCommonClass::isTallScreen() ? 55 : 20;

  // For example, height 568 with top 55 gives y 45 and height 448, ending just above the back
  // button.
  scrollView_ = std::make_shared<plat::ScrollView>(plat::Rect(0, top - 10, 320, height - 65 - top));
  scrollView_->setBackgroundColor(plat::Color::clear());
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  root.addSubview(scrollView_);

  auto art = std::make_shared<plat::ImageView>(plat::Rect(60, 10, 200, 77));
  art->setImage(kit::VXBundleImage::named("camera_watermark.png"));
  scrollView_->addSubview(art);

  label_ = std::make_shared<plat::Label>(plat::Rect(15, 90, 290, 0));
  auto& bundle = plat::Bundle::main();
  // The format fills "Pro " and then the version, so version 2.1 gives "Pro ver. 2.1" followed by
  // the credits.
  label_->setText(plat::format(std::string("%@ver. %@") + credits(), "Pro ",
                               bundle.objectForInfoDictionaryKey("CFBundleShortVersionString").asString()));
  label_->setFont(plat::Font("DoctorSoosBold", 20));
  label_->setTextColor(plat::Color::rgb(18, 53, 91));
  label_->setBackgroundColor(plat::Color::clear());
  label_->setTextAlignment(plat::TextAlignment::Center);
  label_->setNumberOfLines(0);
  // Runs after the text, font and unlimited lines are set, so the zero height grows to fit every
  // line; the content size below depends on it.
  label_->sizeToFit();
  scrollView_->addSubview(label_);
  scrollView_->setContentSize({320, label_->frame().maxY()});

  // At height minus 66 and 60 points tall, the button leaves a 6-point bottom margin.
  backbt_ = std::make_shared<kit::VXZoomButton>(plat::Rect(6, height - 66, 60, 60));
  auto back = kit::VXBundleImage::named("btn_back.png");
  backbt_->setBackgroundImage(back, plat::kControlStateNormal);
  backbt_->setBackgroundImage(back, plat::kControlStateHighlighted);
  backbt_->addTarget(this, [this](plat::Control&) { backAction(); }, plat::kControlEventTouchUpInside);
  root.addSubview(backbt_);
}

}  // namespace app
