// The six roads that stay on the device: the companion app by URL scheme
// and pasteboard, Facebook and Twitter through the platform's compose sheet
// or their apps, Instagram and other apps by document hand-over, and mail.
// Main thread only. Every road needs the photo: without one it does nothing.

#include <unistd.h>

#include "kit/VXCommonClass.h"
#include "kit/VXScreenRouter.h"
#include "platform/core/Log.h"
#include "platform/gfx/Image.h"
#include "platform/net/PercentEscape.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "platform/store/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SocialComposeViewController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "pose/VXPoseParser.h"
#include "share/VXShareObject.h"

namespace share {

namespace {

constexpr double kLocalJpegQuality = 0.75;

std::string text(const std::string& key) { return plat::Bundle::main().localizedString(key); }

std::string displayName() {
  return plat::Bundle::main().objectForInfoDictionaryKey("CFBundleDisplayName").asString();
}

// A value carried inside a URL: everything but letters, digits and "-._~"
// is escaped, so no value can end the query or add a parameter.
std::string urlValue(const std::string& value) { return plat::percentEscape(value, plat::kUrlReservedCharacters); }

// The pose's thumbnail at 160 by 160 on a clear background, or null.
std::shared_ptr<plat::Image> poseThumbnail(const std::optional<std::string>& pgpPath) {
  if (!pgpPath || pgpPath->empty()) return nullptr;
  pose::VXPoseParser parser;
  parser.parseFileToData(*pgpPath);
  auto thumbnail = parser.getThumbnail({160, 160}, plat::Color::clear());
  parser.removeFiles();
  return thumbnail;
}

}  // namespace

void VXShareObject::shareToGleamrix() {
  if (!shareImage_) return;
  auto& application = plat::Application::shared();
  if (!application.canOpenURL("gleamrix://app")) {
    application.openURL(plat::Settings::shared().value("CompanionAppStoreURL"));
    return;
  }
  std::vector<std::shared_ptr<plat::Image>> images{shareImage_};
  if (auto thumbnail = poseThumbnail(pgpPath_)) images.push_back(thumbnail);
  plat::Pasteboard::general().setImages(images);
  application.openURL("gleamrix://share?poseId=" + urlValue(poseId_) + "&clipBound=" + urlValue(clipBounds_));
}

void VXShareObject::shareToFacebook() {
  shareToSocialService(plat::kServiceTypeFacebook, "fb://", "fb://publish/profile/me", "Facebook account not found.");
}

void VXShareObject::shareToTwitter() {
  const std::string appPage = plat::Settings::shared().value("AppStorePageURL");
  shareToSocialService(plat::kServiceTypeTwitter, "twitter://", "twitter://post?message=" + urlValue(appPage),
                       "Twitter account not found.");
}

void VXShareObject::shareToSocialService(const char* serviceType, const char* appUrl, const std::string& fallbackUrl,
                                         const char* missingAccountMessage) {
  if (!shareImage_) return;
  if (auto sheet = plat::SocialComposeViewController::composeViewControllerForServiceType(serviceType)) {
    slComposerSheet_ = sheet;
    if (auto* top = kit::VXScreenRouter::topScreen()) top->presentViewController(sheet, true);
    return;
  }
  auto& application = plat::Application::shared();
  if (application.canOpenURL(appUrl)) {
    application.openURL(fallbackUrl);
    return;
  }
  kit::VXCommonClass::alertWithMessage(text(missingAccountMessage), "");
}

void VXShareObject::shareToInstagram() {
  if (!shareImage_) return;
  if (!plat::Application::shared().canOpenURL("instagram://app")) {
    kit::VXCommonClass::alertWithMessage(text("Instagram is not installed."), "");
    return;
  }
  const std::string path = instagramFilePath();
  if (auto written = plat::writeFileAtomically(path, instagramImage(shareImage_)->encodeJPEG(kLocalJpegQuality), 0600);
      !written.ok()) {
    failRoad(written.error());
    return;
  }
  handOver(path, "com.instagram.exclusivegram", {{"InstagramCaption", plat::Value(displayName())}});
  ::unlink(path.c_str());
}

void VXShareObject::openShareMore() {
  if (!shareImage_) return;
  auto path = createUploadFile();
  if (!path) {
    failRoad(path.error());
    return;
  }
  handOver(*path, "", {});
  deleteUploadImageFile();
}

// The hand-over copies the file at once, so the caller may remove its
// temporary file as soon as this returns.
void VXShareObject::handOver(const std::string& path, const std::string& uti, plat::Dictionary annotation) {
  documentController_ = plat::DocumentInteractionController::interactionControllerWithURL(path);
  if (!uti.empty()) documentController_->setUTI(uti);
  documentController_->setAnnotation(std::move(annotation));
  plat::View* view = nullptr;
  if (auto* top = kit::VXScreenRouter::topScreen()) view = top->view().get();
  if (!documentController_->presentOpenInMenu(plat::Rect(), view, true) && documentController_->lastError())
    failRoad(*documentController_->lastError());
}

void VXShareObject::sendMyPhoto() {
  if (!shareImage_) return;
  if (!plat::MailComposeViewController::canSendMail()) {
    kit::VXCommonClass::alertWithMessage(text("Please set up a mail account."), "");
    return;
  }
  auto* top = kit::VXScreenRouter::topScreen();
  if (!top) return;
  auto composer = std::make_shared<plat::MailComposeViewController>();
  composer->setMailComposeDelegate(weak_from_this());
  composer->setSubject(displayName());
  composer->setMessageBody("", false);
  composer->addAttachmentData(plat::Data(shareImage_->encodeJPEG(kLocalJpegQuality)), "image/jpeg", "Vexlo.jpg");
  top->presentViewController(composer, true);
}

void VXShareObject::mailComposeControllerDidFinish(plat::MailComposeViewController&, plat::MailComposeResult result,
                                                   const plat::Error* error) {
  if (auto* top = kit::VXScreenRouter::topScreen()) top->dismissViewController(true);
  // A message that could not be written is not sent: the user is told so
  // rather than left to think it went.
  if (result == plat::MailComposeResult::Failed && error) failRoad(*error);
}

}  // namespace share
