#pragma once
// What the application shell needs of the sharing subsystem: setting up the
// Dropbox, Flickr and Tumblr sessions at start-up and handing the services'
// callback URLs back to them. The Flickr request and context that the
// application delegate holds belong to sharing; the shell reaches them only
// through the calls here.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plat {
class Image;
}

namespace share {

// A photo handed from the result screen to the share panel: the reduced,
// watermarked copy, the pose it was taken with and the centred square
// ("x,y,d,d") that square-only services crop to.
struct SharePhoto {
  std::shared_ptr<plat::Image> image;
  std::string poseId;
  std::optional<std::string> pgpPath;
  std::string clipBounds;
};

class SharingService {
 public:
  virtual ~SharingService() = default;

  // Dropbox: makes the session with the stored credentials and installs it
  // process-wide.
  virtual void installDropboxSession(const std::string& appKey, const std::string& appSecret,
                                     const std::string& root) = 0;
  // True when the Dropbox link callback was handled (the token is stored).
  virtual bool dropboxHandleOpenURL(const std::string& url) = 0;
  virtual bool dropboxIsLinked() const = 0;
  // Starts (or resumes) the Dropbox upload of the image being shared.
  virtual void shareToDropbox() = 0;

  // Flickr: the stored OAuth token ("" without a stored login), the running
  // request's step tag ("" when none runs) and the two requests the shell starts.
  virtual std::string flickrOAuthToken() = 0;
  virtual std::string flickrSessionInfo() = 0;
  virtual void setFlickrSessionInfo(const std::string& step) = 0;
  virtual bool flickrCallAPIMethodWithGET(const std::string& method) = 0;
  // Extracts token and verifier from a callback URL with base `callbackBase`.
  virtual bool flickrExtractOAuthCallback(const std::string& url, const std::string& callbackBase,
                                          std::string& token, std::string& verifier) = 0;
  virtual bool flickrFetchOAuthAccessToken(const std::string& token, const std::string& verifier) = 0;
  // Whether the camera screen is on top, asked before a finished sign-in
  // resumes its share; the shell sets it (and clears it before it goes).
  virtual void setCameraOnTop(std::function<bool()> cameraOnTop) { (void)cameraOnTop; }

  // Tumblr: the application's consumer credentials and its callback.
  virtual void setTumblrConsumerKey(const std::string& key) = 0;
  virtual void setTumblrConsumerSecret(const std::string& secret) = 0;
  virtual bool tumblrHandleOpenURL(const std::string& url) = 0;

  // Fills the share object with the photo and shows the share panel.
  virtual void showSharePanel(const SharePhoto& photo) = 0;

  // Stops every road's upload or sign-in under way (each road's cancel);
  // the shell calls it first when the program ends. Main thread.
  virtual void cancelUploads() {}
};

// The null object for tests and for shells built without sharing: no
// session exists, no callback is recognised, no panel shows.
class NullSharingService final : public SharingService {
 public:
  void installDropboxSession(const std::string&, const std::string&, const std::string&) override {}
  bool dropboxHandleOpenURL(const std::string&) override { return false; }
  bool dropboxIsLinked() const override { return false; }
  void shareToDropbox() override {}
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
  void showSharePanel(const SharePhoto&) override {}
};

}  // namespace share
