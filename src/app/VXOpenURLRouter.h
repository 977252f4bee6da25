#pragma once
// Routes the URLs the application is asked to open (the sharing services'
// sign-in callbacks) by the prefix of their text: "db-" to the Dropbox
// session, "tumblr://" to the Tumblr client, "vivoruvi://" to the Flickr
// OAuth exchange. Any other URL is accepted and ignored. Main thread.

#include <functional>
#include <memory>
#include <string>

#include "share/SharingService.h"
#include "share/VXFlickrSteps.h"

namespace app {

inline constexpr const char* kFlickrCallbackBase = share::kFlickrCallbackURL;
inline constexpr const char* kFlickrCheckTokenStep = share::kCheckTokenStep;
inline constexpr const char* kFlickrGetAccessTokenStep = share::kGetAccessTokenStep;

class VXOpenURLRouter {
 public:
  // `cameraOnTop` tells whether the camera screen is the top screen.
  VXOpenURLRouter(std::shared_ptr<share::SharingService> sharing, std::function<bool()> cameraOnTop);

  // The answer given to the platform: whether the URL was handled.
  bool openURL(const std::string& url);

 private:
  bool openDropbox(const std::string& url);
  bool openFlickr(const std::string& url);
  std::shared_ptr<share::SharingService> sharing_;
  std::function<bool()> cameraOnTop_;
};

}  // namespace app
