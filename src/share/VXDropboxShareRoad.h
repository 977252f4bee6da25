#pragma once
// The share object's Dropbox road over the process-wide Dropbox session.
// Linked, it opens the progress box, writes the upload file and uploads it
// as "Vexlo.jpg" into the root folder; the box closes as finished or shows
// the error with tap-to-close. The upload file goes when the upload ends,
// whichever way, and when it is cancelled (the program's end cancels it).
// Only a refusal of the user's tokens unlinks the account, so the next
// share signs in again; a network failure keeps it. Not linked, it starts
// the link over the top screen; the shell resumes the share when the link's
// callback comes back.
//
// The REST client is made on first use from the shared session and made
// again when the session changes or its accounts were unlinked. Main thread.

#include <memory>
#include <string>

#include "share/ShareUploadRoad.h"
#include "share/dropbox/DRRestClientDelegate.h"

namespace share::dropbox {
class DRRestClient;
class DRSession;
}  // namespace share::dropbox

namespace share {

class VXDropboxShareRoad final : public ShareUploadRoad,
                                 public dropbox::DRRestClientDelegate,
                                 public std::enable_shared_from_this<VXDropboxShareRoad> {
 public:
  static std::shared_ptr<VXDropboxShareRoad> create();
  ~VXDropboxShareRoad() override;

  void share(VXShareObject& object) override;
  // Cancels the client's requests without a report; an upload's file goes.
  void cancel() override;
  bool isUnderWay() const override;

  void uploadedFile(dropbox::DRRestClient&, const std::string& destPath, const std::string& srcPath,
                    const dropbox::DRMetadata& metadata) override;
  void uploadFileFailedWithError(dropbox::DRRestClient&, const plat::Error& error) override;

 private:
  VXDropboxShareRoad() = default;
  const std::shared_ptr<dropbox::DRRestClient>& restClient(const std::shared_ptr<dropbox::DRSession>& session);
  void uploadImageFile(VXShareObject& object, const std::shared_ptr<dropbox::DRSession>& session);
  // Removes the upload file while an upload of this road holds it.
  void releaseUploadFile();

  std::shared_ptr<dropbox::DRRestClient> restClient_;
  std::weak_ptr<dropbox::DRSession> clientSession_;
  std::weak_ptr<VXShareObject> object_;
  bool holdsUploadFile_ = false;
};

}  // namespace share
