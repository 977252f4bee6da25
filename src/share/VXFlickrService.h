#pragma once
// Flickr as a photo service: the process-wide sign-in state
// (`VXFlickrSignIn`) and the share road (`VXFlickrShareRoad`). At start-up a
// stored token is checked ("flickr.test.login"). It takes the "vivoruvi://"
// callbacks: while the sign-in's request runs a callback is answered YES and
// ignored; one that carries no token and verifier of the sign-in this
// process started is refused (logged without its query, which may hold
// them); otherwise the token is exchanged for an access token, after which
// the share resumes when the camera screen is on top. Main thread.

#include <functional>
#include <memory>

#include "share/PhotoService.h"

namespace share {

class VXFlickrShareRoad;
class VXFlickrSignIn;
class VXShareObject;

class VXFlickrService final : public PhotoService {
 public:
  // `cameraOnTop` tells whether a finished sign-in may resume the share.
  VXFlickrService(std::weak_ptr<VXShareObject> shareObject, std::function<bool()> cameraOnTop);
  // Stops a running call of the road.
  ~VXFlickrService() override;

  VXShareTarget target() const override { return VXShareTarget::Flickr; }
  std::vector<std::string> callbackPrefixes() const override { return {"vivoruvi://"}; }
  bool handleOpenURL(const std::string& url) override;
  void start() override;
  std::shared_ptr<ShareUploadRoad> road() const override;

  const std::shared_ptr<VXFlickrSignIn>& signIn() const { return signIn_; }
  const std::shared_ptr<VXFlickrShareRoad>& flickrRoad() const { return road_; }

 private:
  std::shared_ptr<VXFlickrSignIn> signIn_;
  std::shared_ptr<VXFlickrShareRoad> road_;
};

}  // namespace share
