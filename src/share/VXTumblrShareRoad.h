#pragma once
// The share object's Tumblr road. Signed in, it opens the progress box,
// asks the client for the user's blog, writes the upload file and posts it
// as a photo with the caption "Caption"; the upload file is removed when the
// post ends. Not signed in, it starts the client's browser sign-in and,
// once that reports no error, uploads; a failed sign-in is alerted.
//
// Every way an upload ends reaches the box: finished, or an error (the
// user's blog could not be read or the reply named none, the upload file
// could not be written, the post failed) with tap-to-close. The upload file
// goes when the post ends or is cancelled (the program's end cancels it).
// Callbacks hold the road weakly. Main thread.

#include <memory>
#include <string>

#include "share/ShareUploadRoad.h"

namespace plat {
class Error;
}
namespace tumblr {
class TBAPIClient;
}

namespace share {

class VXTumblrShareRoad final : public ShareUploadRoad, public std::enable_shared_from_this<VXTumblrShareRoad> {
 public:
  // `client` outlives the road.
  static std::shared_ptr<VXTumblrShareRoad> create(tumblr::TBAPIClient& client);

  void share(VXShareObject& object) override;
  // Cancels the client's calls under way (its queue is the road's only
  // traffic while a share runs); a post's file goes.
  void cancel() override;
  bool isUnderWay() const override;

 private:
  explicit VXTumblrShareRoad(tumblr::TBAPIClient& client) : client_(client) {}
  void uploadImageToTumblr();
  void postPhoto(const std::string& blogName);
  void fail(const plat::Error& error);
  void fail(const std::string& message);
  // Removes the upload file while a post of this road holds it.
  void releaseUploadFile();

  tumblr::TBAPIClient& client_;
  std::weak_ptr<VXShareObject> object_;
  bool holdsUploadFile_ = false;
};

}  // namespace share
