/*
 * Drives one Flickr share at a time through the road's own API request. The request's session-info
 * tag names the step under way and steers the delegate callbacks; an empty tag means idle. share()
 * starts either the upload or the request-token fetch. The token callback opens the sign-in page,
 * and the upload reply leads to setMeta and the finished box. Failures are logged and then,
 * depending on the step, raise an alert or fill the box.
 */
#include "share/VXFlickrShareRoad.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "kit/VXCommonClass.h"
#include "platform/core/Log.h"
#include "platform/gfx/Image.h"
#include "platform/net/HttpBodySource.h"
#include "platform/net/UrlReplyCollector.h"
#include "platform/store/Bundle.h"
#include "platform/ui/Application.h"
#include "share/ShareProgressService.h"
#include "share/VXFlickrSignIn.h"
#include "share/VXFlickrSteps.h"
#include "share/VXShareFailure.h"
#include "share/VXShareObject.h"
#include "share/flickr/FKFlickrAPIContext.h"
#include "share/flickr/FKFlickrAPIRequest.h"
#include "share/flickr/FKXMLMapper.h"

namespace share {

namespace {

constexpr double kFlickrJpegQuality = 0.75;
constexpr double kFlickrRequestTimeout = 60;

std::string localized(const char* text) { return plat::Bundle::main().localizedString(text); }

}  // namespace

std::shared_ptr<VXFlickrShareRoad> VXFlickrShareRoad::create(std::shared_ptr<VXFlickrSignIn> signIn) {
  return std::shared_ptr<VXFlickrShareRoad>(new VXFlickrShareRoad(std::move(signIn)));
}

VXFlickrShareRoad::VXFlickrShareRoad(std::shared_ptr<VXFlickrSignIn> signIn) : signIn_(std::move(signIn)) {}

VXFlickrShareRoad::~VXFlickrShareRoad() = default;

const std::shared_ptr<flickr::FKFlickrAPIRequest>& VXFlickrShareRoad::flickrRequest() {
  // Made lazily and never replaced, so the running state and tag checked by share(), cancel() and
  // isUnderWay() belong to one request.
  if (!request_) {
    request_ = flickr::FKFlickrAPIRequest::create(signIn_->flickrContext());
    request_->setDelegate(weak_from_this());
    request_->setRequestTimeoutInterval(kFlickrRequestTimeout);
  }
  return request_;
}

void VXFlickrShareRoad::share(VXShareObject& object) {
  object_ = object.weak_from_this();
  // One call at a time: a second tap while a sign-in fetch or upload runs is only logged, with no
  // box or alert.
  if (flickrRequest()->isRunning()) {
    plat::Log::write("VXFlickrShareRoad: a Flickr call is already running");
    return;
  }
  if (signIn_->hasAccessToken())
    startUpload(object);
  else
    authorizeAction();
}

void VXFlickrShareRoad::authorizeAction() {
  // A non-empty token reaches here only when it is the request token of an unfinished sign-in; it
  // is cleared from the context and the store before a new one is fetched.
  if (!signIn_->flickrContext()->OAuthToken().empty()) signIn_->setAndStoreFlickrAuthToken("", "");
  flickrRequest()->setSessionInfo(kFetchRequestTokenStep);
  if (!flickrRequest()->fetchOAuthRequestTokenWithCallbackURL(kFlickrCallbackURL)) {
    plat::Log::write("VXFlickrShareRoad: the sign-in could not start");
    // Clearing the tag leaves the request idle, so the next share() can try again.
    flickrRequest()->setSessionInfo("");
    kit::VXCommonClass::alertWithMessage(localized("The sign-in to Flickr could not start."), "");
  }
}

void VXFlickrShareRoad::startUpload(VXShareObject& object) {
  object.showLoading();
  // The box opened just above shows this error instead of being left spinning.
  if (!object.shareImage()) return failUpload(localized("There is no photo to share."));
  const std::string jpeg = object.shareImage()->encodeJPEG(kFlickrJpegQuality);
  flickrRequest()->setSessionInfo(kUploadImageStep);
  auto body = plat::HttpBodySource::fromData(std::vector<uint8_t>(jpeg.begin(), jpeg.end()));
  if (!flickrRequest()->uploadImageStream(body, "Ziri duv Uze Demo", "image/jpeg", {{"is_public", "0"}})) {
    flickrRequest()->setSessionInfo("");
    failUpload(localized("The upload could not start."));
  }
}

void VXFlickrShareRoad::failUpload(const std::string& message) {
  if (auto object = object_.lock()) object->progress().updateMessage(message, true);
}

void VXFlickrShareRoad::cancel() {
  if (!request_ || !request_->isRunning()) return;
  // Captured before the tag is cleared: only an upload has a box open, so a cancelled sign-in step
  // closes nothing.
  const bool uploading = request_->sessionInfo() == kUploadImageStep;
  request_->cancel();
  request_->setSessionInfo("");
  if (uploading)
    if (auto object = object_.lock()) object->progress().removeProgress(true);
}

bool VXFlickrShareRoad::isUnderWay() const { return request_ && request_->isRunning(); }

void VXFlickrShareRoad::didObtainOAuthRequestToken(flickr::FKFlickrAPIRequest& request, const std::string& token,
                                                   const std::string& secret) {
  // The token fetch is done, so the request goes idle before the browser opens; the callback later
  // arrives through the shell, not this road.
  request.setSessionInfo("");
  signIn_->beginSignIn(token, secret);
  auto page = signIn_->flickrContext()->userAuthorizationURLWithRequestToken(token, "write");
  if (!page) {
    plat::Log::write("VXFlickrShareRoad: no sign-in page address");
    return;
  }
  plat::Application::shared().openURL(page->absoluteString());
}

void VXFlickrShareRoad::didCompleteWithResponse(flickr::FKFlickrAPIRequest& request, const plat::Dictionary& response) {
  // Replies to any other step, such as setMeta, only clear the tag; the upload box was already
  // finished when setMeta was sent.
  if (request.sessionInfo() != kUploadImageStep) {
    request.setSessionInfo("");
    return;
  }
  plat::logf("VXFlickrShareRoad: upload answered %@",
             plat::UrlReplyCollector::excerpt(plat::Value(response).description()));
  auto found = response.find("photoid");
  // A missing or empty photo id is treated as a failed upload, even though the call itself
  // answered.
  std::optional<std::string> photoId =
      found != response.end() ? flickr::textContent(found->second) : std::optional<std::string>();
  if (!photoId || photoId->empty()) {
    request.setSessionInfo("");
    return failUpload(localized("Flickr did not confirm the upload."));
  }
  // The tag changes before setMeta is sent, so its reply lands in the branch above, and its
  // failure is only logged by didFailWithError.
  request.setSessionInfo(kSetImagePropertiesStep);
  if (!request.callAPIMethodWithPOST("flickr.photos.setMeta", {{"photo_id", *photoId},
                                                               {"title", "Ziri duv Uze"},
                                                               {"description", "Uploaded from my iPhone/iPod Touch"}})) {
    plat::Log::write("VXFlickrShareRoad: the title could not be set");
    request.setSessionInfo("");
  }
  if (auto object = object_.lock()) object->progress().progressFinished();
}

void VXFlickrShareRoad::didFailWithError(flickr::FKFlickrAPIRequest& request, const plat::Error& error) {
  const std::string step = request.sessionInfo();
  VXShareFailure::log("VXFlickrShareRoad", step, error);
  request.setSessionInfo("");
  // The sign-in's first step fails before any box is open: an alert says why.
  if (step == kFetchRequestTokenStep)
    kit::VXCommonClass::alertWithMessage(VXShareFailure::sentence("Flickr", VXShareStep::SignIn, error), "");
  if (step != kUploadImageStep) return;
  // A token the service refuses is forgotten, so the next share signs in again.
  if (VXShareFailure::isRefusedSignIn(error)) signIn_->setAndStoreFlickrAuthToken("", "");
  failUpload(VXShareFailure::sentence("Flickr", VXShareStep::Upload, error));
}

}  // namespace share
