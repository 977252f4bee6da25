#pragma once
// Tumblr as a photo service. At start-up it gives the client the
// application's consumer key and secret (settings "TumblrConsumerKey" and
// "TumblrConsumerSecret"); the client takes the "tumblr://" callbacks of its
// sign-in. Its road is `VXTumblrShareRoad`. Main thread.

#include <memory>

#include "share/PhotoService.h"

namespace tumblr {
class TBAPIClient;
}

namespace share {

class VXTumblrShareRoad;

class VXTumblrService final : public PhotoService {
 public:
  // `client` outlives the service.
  explicit VXTumblrService(tumblr::TBAPIClient& client);
  ~VXTumblrService() override;

  VXShareTarget target() const override { return VXShareTarget::Tumblr; }
  std::vector<std::string> callbackPrefixes() const override { return {"tumblr://"}; }
  // The client's answer.
  bool handleOpenURL(const std::string& url) override;
  void start() override;
  std::shared_ptr<ShareUploadRoad> road() const override;

 private:
  tumblr::TBAPIClient& client_;
  std::shared_ptr<VXTumblrShareRoad> road_;
};

}  // namespace share
