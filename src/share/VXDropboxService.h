#pragma once
// Dropbox as a photo service. At start-up it makes the process-wide
// session from the settings "DropboxAppKey" and "DropboxAppSecret" (root
// "dropbox"); it takes the "db-" callbacks of the link the session started
// and, once linked with the camera screen on top, resumes the share. Its
// road is `VXDropboxShareRoad`. Main thread.

#include <functional>
#include <memory>

#include "share/PhotoService.h"

namespace share {

class VXDropboxShareRoad;
class VXShareObject;

class VXDropboxService final : public PhotoService {
 public:
  // `cameraOnTop` tells whether a finished link may resume the share.
  VXDropboxService(std::weak_ptr<VXShareObject> shareObject, std::function<bool()> cameraOnTop);
  ~VXDropboxService() override;

  VXShareTarget target() const override { return VXShareTarget::Dropbox; }
  std::vector<std::string> callbackPrefixes() const override { return {"db-"}; }
  // False when the session refuses the URL.
  bool handleOpenURL(const std::string& url) override;
  void start() override;
  std::shared_ptr<ShareUploadRoad> road() const override;

 private:
  std::weak_ptr<VXShareObject> shareObject_;
  std::function<bool()> cameraOnTop_;
  std::shared_ptr<VXDropboxShareRoad> road_;
};

}  // namespace share
