/*
 * Runs the Dropbox upload. share() uploads when the shared session is linked, or starts a link
 * over the top screen when it is not. The REST client's delegate callbacks then close the progress
 * box or show the error. The share object is held weakly, and holdsUploadFile_ records an upload
 * file still to delete; success, failure, cancel and destruction all release it.
 */
#include "share/VXDropboxShareRoad.h"

#include <string>

#include "kit/VXScreenRouter.h"
#include "platform/core/Log.h"
#include "platform/ui/ViewController.h"
#include "share/ShareProgressService.h"
#include "share/VXShareFailure.h"
#include "share/VXShareObject.h"
#include "share/dropbox/DRMetadata.h"
#include "share/dropbox/DRRestClient.h"
#include "share/dropbox/DRSession.h"

namespace share {

std::shared_ptr<VXDropboxShareRoad> VXDropboxShareRoad::create() {
  return std::shared_ptr<VXDropboxShareRoad>(new VXDropboxShareRoad());
}

VXDropboxShareRoad::~VXDropboxShareRoad() { cancel(); }

void VXDropboxShareRoad::cancel() {
  if (restClient_) restClient_->cancelAllRequests();
  releaseUploadFile();
}

void VXDropboxShareRoad::releaseUploadFile() {
  // The flag makes the deletion happen at most once per upload, so a cancel after the upload
  // already ended deletes nothing.
  if (!holdsUploadFile_) return;
  holdsUploadFile_ = false;
  VXShareObject::deleteUploadImageFile();
}

bool VXDropboxShareRoad::isUnderWay() const { return restClient_ && restClient_->requestCount() > 0; }

const std::shared_ptr<dropbox::DRRestClient>& VXDropboxShareRoad::restClient(
    const std::shared_ptr<dropbox::DRSession>& session) {
  // The client is rebuilt when none exists yet, when share() reset it for a new link, or when the
  // session it was made for has changed or been destroyed. In that last case the weak pointer
  // locks to null and so differs.
  if (!restClient_ || clientSession_.lock() != session) {
    restClient_ = dropbox::DRRestClient::create(session);
    // The road registers itself weakly as the delegate; this needs the road to be owned by a
    // shared_ptr, which the private constructor and create() ensure.
    restClient_->setDelegate(weak_from_this());
    clientSession_ = session;
  }
  return restClient_;
}

void VXDropboxShareRoad::share(VXShareObject& object) {
  object_ = object.weak_from_this();
  auto session = dropbox::DRSession::sharedSession();
  if (!session) {
    plat::Log::write("VXDropboxShareRoad: there is no Dropbox session");
    return;
  }
  // Without an application key no sign-in page can call back.
  if (session->appScheme() == "db-") return VXShareFailure::alertNotSetUp("VXDropboxShareRoad", "Dropbox", "DropboxAppKey");
  if (session->isLinked()) {
    object.showLoading();
    return uploadImageFile(object, session);
  }
  // A new link signs with a new user's store: the next upload makes a new client.
  restClient_.reset();
  if (auto* top = kit::VXScreenRouter::topScreen()) session->linkFromController(*top);
}

void VXDropboxShareRoad::uploadImageFile(VXShareObject& object, const std::shared_ptr<dropbox::DRSession>& session) {
  auto path = object.createUploadFile();
  if (!path) {
    object.progress().updateMessage(path.error().localizedDescription(), true);
    return;
  }
  // Set only after the file exists, so a failed write never leads to deleting a file this road did
  // not make.
  holdsUploadFile_ = true;
  restClient(session)->uploadFile("Vexlo.jpg", "/", std::nullopt, *path);
}

void VXDropboxShareRoad::uploadedFile(dropbox::DRRestClient&, const std::string&, const std::string&,
                                      const dropbox::DRMetadata& metadata) {
  plat::logf("File uploaded successfully to path: %@", metadata.path());
  releaseUploadFile();
  if (auto object = object_.lock()) object->progress().progressFinished();
}

void VXDropboxShareRoad::uploadFileFailedWithError(dropbox::DRRestClient&, const plat::Error& error) {
  releaseUploadFile();
  auto object = object_.lock();
  // The error's user info may hold request details: the log keeps only text, domain and code.
  const std::string message =
      VXShareFailure::report("VXDropboxShareRoad", "File upload", "Dropbox", VXShareStep::Upload, error);
  if (VXShareFailure::isRefusedSignIn(error)) {
    if (auto session = clientSession_.lock()) session->unlinkAll();
  }
  if (object) object->progress().updateMessage(message, true);
}

}  // namespace share
