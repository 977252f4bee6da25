#pragma once
// The sharing subsystem as the shell and the camera reach it: the share
// panel over the share object, and the three photo services, whose roads it
// wires into the share object as their tiles' roads.
//
// At start-up it makes the process-wide Dropbox session from the settings
// "DropboxAppKey" and "DropboxAppSecret" (root "dropbox"), checks a stored
// Flickr token ("flickr.test.login"), and gives the Tumblr client the
// consumer key and secret ("TumblrConsumerKey", "TumblrConsumerSecret").
//
// Callback URLs go by the start of their text (case matters): "db-" to the
// Dropbox session, which, once linked with the camera screen on top,
// resumes the share; "tumblr://" to the Tumblr client; "vivoruvi://" to the
// Flickr sign-in (`VXFlickrSignIn::handleOpenURL`). Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "share/SharingService.h"

namespace tumblr {
class TBAPIClient;
}

namespace share {

class VXDropboxShareRoad;
class VXFlickrShareRoad;
class VXFlickrSignIn;
class VXShareObject;
class VXSocialView;
class VXTumblrShareRoad;

class VXSharingService final : public SharingService {
 public:
  // `tumblrClient` (the process-wide one when null) outlives the service.
  explicit VXSharingService(std::shared_ptr<VXShareObject> shareObject, tumblr::TBAPIClient* tumblrClient = nullptr);
  // Stops the roads' uploads and takes the roads off the share object.
  ~VXSharingService() override;

  // Also removes the photo copies an earlier run that crashed left in the
  // private tmp folder: one program runs per data root, so none is in use.
  void startServices() override;
  std::optional<bool> handleOpenURL(const std::string& url) override;
  void setCameraOnTop(std::function<bool()> cameraOnTop) override;

  // Fills the share object and lays a new share overlay over the key window
  // (nothing without one).
  void showSharePanel(const SharePhoto& photo) override;
  void cancelUploads() override;
  bool hasWorkUnderWay() const override;

  const std::shared_ptr<VXShareObject>& shareObject() const { return shareObject_; }
  // The overlay shown last, while it is on the window; for tests.
  std::shared_ptr<VXSocialView> overlay() const { return overlay_.lock(); }
  const std::shared_ptr<VXFlickrSignIn>& flickrSignIn() const { return flickrSignIn_; }
  const std::shared_ptr<VXFlickrShareRoad>& flickrRoad() const { return flickrRoad_; }

 private:
  bool handleDropboxURL(const std::string& url);
  bool cameraOnTop() const { return *cameraOnTop_ && (*cameraOnTop_)(); }

  std::shared_ptr<VXShareObject> shareObject_;
  tumblr::TBAPIClient& tumblrClient_;
  std::weak_ptr<VXSocialView> overlay_;
  // Read by the Flickr sign-in through a holder, so the shell can set it later.
  std::shared_ptr<std::function<bool()>> cameraOnTop_;
  std::shared_ptr<VXFlickrSignIn> flickrSignIn_;
  std::shared_ptr<VXDropboxShareRoad> dropboxRoad_;
  std::shared_ptr<VXFlickrShareRoad> flickrRoad_;
  std::shared_ptr<VXTumblrShareRoad> tumblrRoad_;
};

}  // namespace share
