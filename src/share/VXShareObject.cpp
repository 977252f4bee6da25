/*
 * Sends a share, by target index, to a local road or to a replaceable upload road in one of three
 * slots for Dropbox, Flickr and Tumblr. It owns the temporary JPEG that the roads read, the
 * progress display used while uploading and the alert shown when a road cannot start. The
 * process-wide instance is built once, on first access, with the shared progress view.
 */
#include "share/VXShareObject.h"

#include <unistd.h>

#include "analytics/AnalyticsEvents.h"
#include "kit/VXCommonClass.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/gfx/Image.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "platform/store/Paths.h"
#include "platform/ui/ViewController.h"
#include "share/ShareProgressService.h"
#include "share/VXShareProgressView.h"
#include "share/flickr/FKFlickrAPIRequest.h"

namespace share {

namespace {

constexpr double kJpegQuality = 0.75;
constexpr const char* kShareObjectErrorDomain = "VXShareObjectErrorDomain";

}  // namespace

VXShareObject::VXShareObject(std::shared_ptr<ShareProgressService> progress) : progress_(std::move(progress)) {
  // showLoading uses progress_ without a null check, so a non-null box is a precondition.
  VX_ASSERT(progress_ != nullptr, "VXShareObject: a progress box is required");
}

VXShareObject::~VXShareObject() = default;

const std::shared_ptr<VXShareObject>& VXShareObject::sharedInstance() {
  static const auto instance = std::make_shared<VXShareObject>(VXShareProgressView::sharedInstance());
  return instance;
}

void VXShareObject::shareToSocial(int32_t index) {
  // An index that shareTargetAt does not map ends the call before any analytics event.
  const auto target = shareTargetAt(index);
  if (!target) return;
  analytics::analyticsEvents()->logEvent(
      "Share Photo", plat::Dictionary{{"To", plat::Value(kShareTargets[static_cast<size_t>(index)].word)}});
  switch (*target) {
    case VXShareTarget::Gleamrix: shareToGleamrix(); break;
    case VXShareTarget::Facebook: shareToFacebook(); break;
    case VXShareTarget::Twitter: shareToTwitter(); break;
    case VXShareTarget::Dropbox: shareToDropbox(); break;
    case VXShareTarget::Instagram: shareToInstagram(); break;
    case VXShareTarget::Flickr: shareToFlickr(); break;
    case VXShareTarget::Tumblr: tumblrShare(); break;
    case VXShareTarget::Email: sendMyPhoto(); break;
    case VXShareTarget::Other: openShareMore(); break;
  }
}

// Returns the slot itself, so setUploadRoad assigns through this reference; any other target
// reaches the assertion failure.
std::shared_ptr<ShareUploadRoad>& VXShareObject::uploadRoad(VXShareTarget target) {
  switch (target) {
    case VXShareTarget::Dropbox: return dropboxRoad_;
    case VXShareTarget::Flickr: return flickrRoad_;
    case VXShareTarget::Tumblr: return tumblrRoad_;
    default: break;
  }
  plat::assertionFailed("VXShareObject::setUploadRoad: not an upload target");
}

void VXShareObject::setUploadRoad(VXShareTarget target, std::shared_ptr<ShareUploadRoad> road) {
  uploadRoad(target) = std::move(road);
}

void VXShareObject::runUploadRoad(VXShareTarget target) {
  // Held for the call: a road may replace itself while it runs.
  auto road = uploadRoad(target);
  // An empty slot only logs; the user sees no alert.
  if (!road) {
    plat::logf("VXShareObject: %@ is not available yet", std::string(kShareTargets[static_cast<size_t>(target)].word));
    return;
  }
  road->share(*this);
}

void VXShareObject::shareToDropbox() { runUploadRoad(VXShareTarget::Dropbox); }
void VXShareObject::shareToFlickr() { runUploadRoad(VXShareTarget::Flickr); }
void VXShareObject::tumblrShare() { runUploadRoad(VXShareTarget::Tumblr); }

// The path is fixed, so each upload overwrites the same file until deleteUploadImageFile removes
// it.
std::string VXShareObject::uploadFilePath() { return plat::Paths::shared().temporary() + "/Vexlo.jpg"; }

std::string VXShareObject::instagramFilePath() { return plat::Paths::shared().temporary() + "/gleamrix.igo"; }

// Writes the JPEG atomically at quality 0.75 with owner-only mode 0600; on failure the caller gets
// the write error instead of a path.
plat::Result<std::string> VXShareObject::createUploadFile() {
  if (!shareImage_)
    return plat::Error::withDescription(kShareObjectErrorDomain, 1, "There is no photo to share.");
  const std::string path = uploadFilePath();
  if (auto written = plat::writeFileAtomically(path, shareImage_->encodeJPEG(kJpegQuality), 0600); !written.ok())
    return written.error();
  return path;
}

// The unlink result is ignored, so a file that is already gone is not an error.
void VXShareObject::deleteUploadImageFile() { ::unlink(uploadFilePath().c_str()); }

// Clears both fixed copies, their stale atomic-write temporaries, and entries in the temporary
// folder that carry the Flickr upload prefix, with an age limit of 0.
void VXShareObject::removeLeftoverCopies() {
  for (const std::string& path : {uploadFilePath(), instagramFilePath()}) {
    ::unlink(path.c_str());
    plat::removeStaleTemporaries(path);
  }
  plat::removeEntriesOlderThan(plat::Paths::shared().temporary(), flickr::kFKUploadFilePrefix, 0);
}

void VXShareObject::showLoading() {
  progress_->showUpdateProgress(plat::Bundle::main().localizedString("Uploading"));
}

// Shows the error's own description to the user, not a VXShareFailure sentence.
void VXShareObject::failRoad(const plat::Error& error) {
  plat::logf("VXShareObject: the share could not start: %@", error.localizedDescription());
  kit::VXCommonClass::alertWithMessage(error.localizedDescription(), "");
}

}  // namespace share
