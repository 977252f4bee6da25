/*
 * Connects Dropbox to the share flow. start() installs the process-wide session from the settings,
 * and handleOpenURL() passes each callback to that session. Once the session reports a link and
 * the camera screen is on top, the share object's Dropbox share runs again.
 */
#include "share/VXDropboxService.h"

#include "platform/core/Log.h"
#include "platform/store/Settings.h"
#include "share/VXDropboxShareRoad.h"
#include "share/VXShareObject.h"
#include "share/dropbox/DRSession.h"

namespace share {

VXDropboxService::VXDropboxService(std::weak_ptr<VXShareObject> shareObject, std::function<bool()> cameraOnTop)
    : shareObject_(std::move(shareObject)), cameraOnTop_(std::move(cameraOnTop)), road_(VXDropboxShareRoad::create()) {}

VXDropboxService::~VXDropboxService() = default;

std::shared_ptr<ShareUploadRoad> VXDropboxService::road() const { return road_; }

void VXDropboxService::start() {
  auto& settings = plat::Settings::shared();
  dropbox::DRSession::setSharedSession(std::make_shared<dropbox::DRSession>(
      settings.value("DropboxAppKey"), settings.value("DropboxAppSecret"), "dropbox"));
}

bool VXDropboxService::handleOpenURL(const std::string& url) {
  auto session = dropbox::DRSession::sharedSession();
  if (!session || !session->handleOpenURL(url)) return false;
  if (session->isLinked()) {
    plat::Log::write("App linked successfully!");
    // Without the camera screen on top, the link stays but nothing resumes; a share object that is
    // already gone is skipped.
    if (cameraOnTop_ && cameraOnTop_())
      if (auto object = shareObject_.lock()) object->shareToDropbox();
  }
  return true;
}

}  // namespace share
