#pragma once
// The sharing subsystem as the shell and the camera reach it: the share
// panel over the share object. The Dropbox, Flickr and Tumblr sessions are
// not wired in yet: no session exists, no callback URL is recognised, and
// their tiles do nothing until the share object gets their upload roads.
// Main thread only.

#include <memory>

#include "share/SharingService.h"

namespace share {

class VXShareObject;
class VXSocialView;

class VXSharingService final : public SharingService {
 public:
  explicit VXSharingService(std::shared_ptr<VXShareObject> shareObject);

  void installDropboxSession(const std::string&, const std::string&, const std::string&) override {}
  bool dropboxHandleOpenURL(const std::string&) override { return false; }
  bool dropboxIsLinked() const override { return false; }
  void shareToDropbox() override;
  std::string flickrOAuthToken() override { return {}; }
  std::string flickrSessionInfo() override { return {}; }
  void setFlickrSessionInfo(const std::string&) override {}
  bool flickrCallAPIMethodWithGET(const std::string&) override { return false; }
  bool flickrExtractOAuthCallback(const std::string&, const std::string&, std::string&, std::string&) override {
    return false;
  }
  bool flickrFetchOAuthAccessToken(const std::string&, const std::string&) override { return false; }
  void setTumblrConsumerKey(const std::string&) override {}
  void setTumblrConsumerSecret(const std::string&) override {}
  bool tumblrHandleOpenURL(const std::string&) override { return false; }

  // Fills the share object and lays a new share overlay over the key window
  // (nothing without one).
  void showSharePanel(const SharePhoto& photo) override;

  const std::shared_ptr<VXShareObject>& shareObject() const { return shareObject_; }
  // The overlay shown last, while it is on the window; for tests.
  std::shared_ptr<VXSocialView> overlay() const { return overlay_.lock(); }

 private:
  std::shared_ptr<VXShareObject> shareObject_;
  std::weak_ptr<VXSocialView> overlay_;
};

}  // namespace share
