#pragma once
// The one process-wide share controller. The result screen hands it the
// finished photo and the pose it was taken with; the share overlay calls
// `shareToSocial` with the chosen tile once it has gone. Each target is a
// road: the six local ones (companion app, Facebook, Twitter, Instagram,
// mail, other apps) go through the platform's composers, pasteboard, URLs
// and document hand-over; Dropbox, Flickr and Tumblr go through an upload
// road (`ShareUploadRoad`) once their clients are wired in.
//
// Main thread only. Temporary files are written private (0600) into the
// data root's private tmp folder and removed when the road ends, is
// cancelled or the program ends; a hand-over copy is the only file a local
// road leaves (pruned after a day by the hand-over itself).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Result.h"
#include "platform/ui/MailComposeViewController.h"
#include "share/ShareUploadRoad.h"
#include "share/VXShareTarget.h"

namespace plat {
class DocumentInteractionController;
class Image;
class SocialComposeViewController;
}  // namespace plat

namespace share {

class ShareProgressService;

class VXShareObject final : public plat::MailComposeDelegate, public std::enable_shared_from_this<VXShareObject> {
 public:
  // The share roads show their upload state in `progress`.
  explicit VXShareObject(std::shared_ptr<ShareProgressService> progress);
  ~VXShareObject() override;
  VXShareObject(const VXShareObject&) = delete;
  VXShareObject& operator=(const VXShareObject&) = delete;

  // Made on first call, over the process-wide progress box.
  static const std::shared_ptr<VXShareObject>& sharedInstance();

  // The photo and its pose, as the result screen set them last.
  void setShareImage(std::shared_ptr<plat::Image> image) { shareImage_ = std::move(image); }
  const std::shared_ptr<plat::Image>& shareImage() const { return shareImage_; }
  void setPoseId(std::string poseId) { poseId_ = std::move(poseId); }
  const std::string& poseId() const { return poseId_; }
  void setPgpPath(std::optional<std::string> path) { pgpPath_ = std::move(path); }
  const std::optional<std::string>& pgpPath() const { return pgpPath_; }
  void setClipBounds(std::string clipBounds) { clipBounds_ = std::move(clipBounds); }
  const std::string& clipBounds() const { return clipBounds_; }

  // Logs "Share Photo" and starts the tile's road; an index outside 0 to 8
  // does nothing.
  void shareToSocial(int32_t index);

  // The roads.
  void shareToGleamrix();
  void shareToFacebook();
  void shareToTwitter();
  void shareToDropbox();
  void shareToInstagram();
  void shareToFlickr();
  void tumblrShare();
  void sendMyPhoto();
  void openShareMore();

  // Wires in the upload road of Dropbox, Flickr or Tumblr (any other target
  // asserts); null takes it out again.
  void setUploadRoad(VXShareTarget target, std::shared_ptr<ShareUploadRoad> road);

  // Shared steps for the roads. The upload file: the photo as JPEG (0.75)
  // in tmp/"Vexlo.jpg", mode 0600, replacing an earlier one; its path, or
  // why it could not be written (no photo is an error too).
  [[nodiscard]] plat::Result<std::string> createUploadFile();
  static void deleteUploadImageFile();
  static std::string uploadFilePath();
  static std::string instagramFilePath();
  // Removes every photo copy of a road (the upload file, the Instagram
  // copy, a Flickr upload body) a run that ended without its roads'
  // cleaning (a crash, a kill) left behind. Only while no road runs.
  static void removeLeftoverCopies();
  // Opens the progress box with "Uploading".
  void showLoading();
  // The progress box the upload roads finish or fail in.
  ShareProgressService& progress() const { return *progress_; }
  // A local road that cannot start (its file cannot be written or handed
  // over): an alert tells why, and nothing of the road is left behind.
  void failRoad(const plat::Error& error);

  // The photo as Instagram takes it: a square (the top one of a portrait
  // photo, the middle one of a landscape photo) with the watermark, unless
  // "waterMarkOff" is set; a square photo unchanged.
  static std::shared_ptr<plat::Image> instagramImage(const std::shared_ptr<plat::Image>& photo);
  static std::shared_ptr<plat::Image> addInstagramWater(const std::shared_ptr<plat::Image>& image);

  // The last hand-over and compose sheet, for tests.
  const std::shared_ptr<plat::DocumentInteractionController>& documentController() const { return documentController_; }
  const std::shared_ptr<plat::SocialComposeViewController>& slComposerSheet() const { return slComposerSheet_; }

  void mailComposeControllerDidFinish(plat::MailComposeViewController& controller, plat::MailComposeResult result,
                                      const plat::Error* error) override;

 private:
  void shareToSocialService(const char* serviceType, const char* appUrl, const std::string& fallbackUrl,
                            const char* missingAccountMessage);
  void handOver(const std::string& path, const std::string& uti, plat::Dictionary annotation);
  std::shared_ptr<ShareUploadRoad>& uploadRoad(VXShareTarget target);
  void runUploadRoad(VXShareTarget target);

  std::shared_ptr<ShareProgressService> progress_;
  std::shared_ptr<plat::Image> shareImage_;
  std::string poseId_;
  std::optional<std::string> pgpPath_;
  std::string clipBounds_;
  std::shared_ptr<plat::SocialComposeViewController> slComposerSheet_;
  std::shared_ptr<plat::DocumentInteractionController> documentController_;
  std::shared_ptr<ShareUploadRoad> dropboxRoad_, flickrRoad_, tumblrRoad_;
};

}  // namespace share
