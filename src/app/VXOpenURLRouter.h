#pragma once
// Routes the URLs the application is asked to open: a sharing service's
// sign-in callback goes to the photo service that registered its prefix
// ("db-" Dropbox, "tumblr://" Tumblr, "vivoruvi://" Flickr) and gets that
// service's answer; any other URL is accepted and ignored. Main thread.

#include <memory>
#include <string>

#include "share/SharingService.h"

namespace app {

class VXOpenURLRouter {
 public:
  explicit VXOpenURLRouter(std::shared_ptr<share::SharingService> sharing);

  // The answer given to the platform: whether the URL was handled.
  bool openURL(const std::string& url);

 private:
  std::shared_ptr<share::SharingService> sharing_;
};

}  // namespace app
