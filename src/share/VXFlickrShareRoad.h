#pragma once
// The share object's Flickr road. With an access token in the shared
// context it uploads the photo (JPEG 0.75, private) with the progress box
// open, closes the box as finished as soon as the upload answers with a
// photo id and then sets the photo's title and description; without one it
// fetches a request token, hands it to the sign-in state and opens the
// service's sign-in page. The callback URL comes back through the shell to
// `VXFlickrSignIn`, which stores the access token and starts this road again.
//
// Every way an upload ends reaches the box: finished, an error (the reply
// lacked a photo id, the service or the network failed, or the upload could
// not start) with tap-to-close, or a cancel, which closes it. Main thread.

#include <memory>
#include <string>

#include "share/ShareUploadRoad.h"
#include "share/flickr/FKFlickrAPIRequestDelegate.h"

namespace share::flickr {
class FKFlickrAPIRequest;
}

namespace share {

class VXFlickrSignIn;

class VXFlickrShareRoad final : public ShareUploadRoad,
                                public flickr::FKFlickrAPIRequestDelegate,
                                public std::enable_shared_from_this<VXFlickrShareRoad> {
 public:
  static std::shared_ptr<VXFlickrShareRoad> create(std::shared_ptr<VXFlickrSignIn> signIn);
  ~VXFlickrShareRoad() override;

  void share(VXShareObject& object) override;
  // Stops a running call without a report; a running upload closes the box.
  void cancel() override;
  bool isUnderWay() const override;

  // The road's own request over the shared context, made on first use.
  const std::shared_ptr<flickr::FKFlickrAPIRequest>& flickrRequest();

  void didObtainOAuthRequestToken(flickr::FKFlickrAPIRequest&, const std::string& token,
                                  const std::string& secret) override;
  void didCompleteWithResponse(flickr::FKFlickrAPIRequest&, const plat::Dictionary& response) override;
  void didFailWithError(flickr::FKFlickrAPIRequest&, const plat::Error& error) override;

 private:
  explicit VXFlickrShareRoad(std::shared_ptr<VXFlickrSignIn> signIn);
  void authorizeAction();
  void startUpload(VXShareObject& object);
  void failUpload(const std::string& message);

  std::shared_ptr<VXFlickrSignIn> signIn_;
  std::shared_ptr<flickr::FKFlickrAPIRequest> request_;
  std::weak_ptr<VXShareObject> object_;
};

}  // namespace share
