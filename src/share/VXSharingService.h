#pragma once
// The sharing subsystem as the shell and the camera reach it: the share
// panel over the share object. The Dropbox, Flickr and Tumblr sessions are
// not wired in yet: no session exists, no callback URL is recognised, and
// their tiles do nothing until the share object gets their upload roads.
// Main thread only.

#include <memory>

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

  // Makes the session with std::make_shared and installs it process-wide.
  void installDropboxSession(const std::string& appKey, const std::string& appSecret,
                             const std::string& root) override;
  bool dropboxHandleOpenURL(const std::string& url) override;
  bool dropboxIsLinked() const override;
  void shareToDropbox() override;
  std::string flickrOAuthToken() override;
  std::string flickrSessionInfo() override;
  void setFlickrSessionInfo(const std::string& step) override;
  bool flickrCallAPIMethodWithGET(const std::string& method) override;
  bool flickrExtractOAuthCallback(const std::string& url, const std::string& callbackBase, std::string& token,
                                  std::string& verifier) override;
  bool flickrFetchOAuthAccessToken(const std::string& token, const std::string& verifier) override;
  void setCameraOnTop(std::function<bool()> cameraOnTop) override;
  void setTumblrConsumerKey(const std::string& key) override;
  void setTumblrConsumerSecret(const std::string& secret) override;
  bool tumblrHandleOpenURL(const std::string& url) override;

  // Fills the share object and lays a new share overlay over the key window
  // (nothing without one).
  void showSharePanel(const SharePhoto& photo) override;
  void cancelUploads() override;

  const std::shared_ptr<VXShareObject>& shareObject() const { return shareObject_; }
  // The overlay shown last, while it is on the window; for tests.
  std::shared_ptr<VXSocialView> overlay() const { return overlay_.lock(); }
  const std::shared_ptr<VXFlickrSignIn>& flickrSignIn() const { return flickrSignIn_; }
  const std::shared_ptr<VXFlickrShareRoad>& flickrRoad() const { return flickrRoad_; }

 private:
  std::shared_ptr<VXShareObject> shareObject_;
  std::weak_ptr<VXSocialView> overlay_;
  std::shared_ptr<VXFlickrSignIn> flickrSignIn_;
  std::shared_ptr<VXFlickrShareRoad> flickrRoad_;
  tumblr::TBAPIClient& tumblrClient_;
  std::shared_ptr<VXDropboxShareRoad> dropboxRoad_;
  std::shared_ptr<VXTumblrShareRoad> tumblrRoad_;
};

}  // namespace share
