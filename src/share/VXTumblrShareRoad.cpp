/*
 * Runs one Tumblr share as a chain of client callbacks: an optional sign-in, reading the user's
 * blog, writing the upload file, then the photo post. Each callback holds the road weakly and
 * re-locks the object, ending silently if either is gone. Failures go through `fail`, which logs
 * the message and shows it in the object's progress box. `holdsUploadFile_` ties the file's
 * deletion to the post's end or to `cancel`.
 */
#include "share/VXTumblrShareRoad.h"

#include <optional>

#include "kit/VXCommonClass.h"
#include "platform/core/Log.h"
#include "share/ShareProgressService.h"
#include "share/VXShareFailure.h"
#include "share/VXShareObject.h"
#include "share/httpop/HTHTTPOperationQueue.h"
#include "share/tumblr/TBAPIClient.h"

namespace share {

std::shared_ptr<VXTumblrShareRoad> VXTumblrShareRoad::create(tumblr::TBAPIClient& client) {
  return std::shared_ptr<VXTumblrShareRoad>(new VXTumblrShareRoad(client));
}

void VXTumblrShareRoad::share(VXShareObject& object) {
  object_ = object.weak_from_this();
  // An empty key means `start` found no setting; the user gets an alert and nothing else runs.
  if (client_.OAuthConsumerKey().empty())
    return VXShareFailure::alertNotSetUp("VXTumblrShareRoad", "Tumblr", "TumblrConsumerKey");
  // A stored token skips sign-in.
  if (!client_.OAuthToken().empty()) return uploadImageToTumblr();
  std::weak_ptr<VXTumblrShareRoad> weak = weak_from_this();
  client_.authenticate("tumblr", [weak](const std::optional<plat::Error>& error) {
    auto road = weak.lock();
    if (!road) return;
    if (error) {
      kit::VXCommonClass::alertWithMessage(
          VXShareFailure::report("VXTumblrShareRoad", "Sign-in", "Tumblr", VXShareStep::SignIn, *error), "");
      return;
    }
    road->uploadImageToTumblr();
  });
}

void VXTumblrShareRoad::uploadImageToTumblr() {
  auto object = object_.lock();
  if (!object) return;
  object->showLoading();
  std::weak_ptr<VXTumblrShareRoad> weak = weak_from_this();
  client_.userInfo([weak](const std::optional<plat::Value>& response, const std::optional<plat::Error>& error) {
    auto road = weak.lock();
    if (!road) return;
    if (error) return road->fail(*error);
    // A reply that names no blog is an error: there is nowhere to post.
    auto blogName = tumblr::TBAPIClient::blogNameFromUserInfo(response);
    if (!blogName) return road->fail(blogName.error().localizedDescription());
    road->postPhoto(*blogName);
  });
}

void VXTumblrShareRoad::postPhoto(const std::string& blogName) {
  auto object = object_.lock();
  if (!object) return;
  auto path = object->createUploadFile();
  if (!path) return fail(path.error().localizedDescription());
  // Set only once the file exists, so `releaseUploadFile` deletes only a file this road wrote.
  holdsUploadFile_ = true;
  std::weak_ptr<VXTumblrShareRoad> weak = weak_from_this();
  client_.photo(blogName, {*path}, {"image/jpeg"}, {"Vexlo.jpg"}, {{"caption", plat::Value("Caption")}},
                [weak](const std::optional<plat::Value>&, const std::optional<plat::Error>& error) {
                  auto road = weak.lock();
                  if (!road) return;
                  // Released before the error check, so the file goes on success and on failure
                  // alike.
                  road->releaseUploadFile();
                  if (error) return road->fail(*error);
                  if (auto object = road->object_.lock()) object->progress().progressFinished();
                });
}

void VXTumblrShareRoad::cancel() {
  client_.operationQueue().cancelAllOperations();
  releaseUploadFile();
}

void VXTumblrShareRoad::releaseUploadFile() {
  if (!holdsUploadFile_) return;
  // Cleared before deleting, so a second call, from `cancel` or a late callback, deletes nothing.
  holdsUploadFile_ = false;
  VXShareObject::deleteUploadImageFile();
}

// True while the client's queue holds any operation.
bool VXTumblrShareRoad::isUnderWay() const { return client_.operationQueue().operationCount() > 0; }

void VXTumblrShareRoad::fail(const plat::Error& error) {
  const std::string message = VXShareFailure::report("VXTumblrShareRoad", "Share", "Tumblr", VXShareStep::Upload, error);
  // A token the service refuses (revoked, expired) is forgotten: the next
  // share signs in again instead of failing the same way for ever.
  if (VXShareFailure::isRefusedSignIn(error)) {
    // With the token empty, the next `share` fails the check above and signs in again.
    client_.setOAuthToken("");
    client_.setOAuthTokenSecret("");
  }
  fail(message);
}

void VXTumblrShareRoad::fail(const std::string& message) {
  plat::logf("VXTumblrShareRoad: the share failed: %@", message);
  if (auto object = object_.lock()) object->progress().updateMessage(message, true);
}

}  // namespace share
