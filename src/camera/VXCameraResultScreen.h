#pragma once
// The camera screen's result state: the photo in its frame with three stars,
// slid in over the preview, the watermark stamped into the photo at most
// once, saving to the album with its analytics event, the reduced copy
// handed to sharing, and the way back to the preview.
//
// Main thread. Its delayed steps and animation endings hold it weakly; the
// host (the camera screen owning it) outlives it.
#include <memory>
#include <optional>
#include <string>

#include "camera/VXCameraResultHost.h"
#include "platform/core/Error.h"
#include "platform/gfx/Geometry.h"

namespace plat {
class Image;
class ImageView;
class PhotoAlbum;
class RunLoop;
}  // namespace plat
namespace share {
class ShareProgressService;
class SharingService;
}  // namespace share

namespace camera {

class VXStarView;

class VXCameraResultScreen : public std::enable_shared_from_this<VXCameraResultScreen> {
 public:
  struct Services {
    std::shared_ptr<share::ShareProgressService> progress;  // required
    std::shared_ptr<share::SharingService> sharing;         // none: Share only prepares the copy
    std::shared_ptr<plat::PhotoAlbum> album;                // required
  };

  // `watermarkEnable`: "waterMarkOff" was off when the screen was built.
  static std::shared_ptr<VXCameraResultScreen> create(VXCameraResultHost& host, plat::RunLoop& loop,
                                                      Services services, bool watermarkEnable);

  void showSharePhoto();
  void addImageFrameView();
  void addStartView(int count);
  void processWatermark();
  // Shows the progress box at once; the photo is stamped and written once
  // the box is on screen.
  void savePhoto();
  void savePhotoFinish(const std::optional<plat::Error>& error);
  void shareToSocial();
  void shareBackAction();
  // Forgets the photo and its share copy.
  void clearPhoto();
  void startPlaySound(bool play);

  // The photo being shown (or about to be): captured, or from the album.
  const std::shared_ptr<plat::Image>& rawImage() const { return rawImage_; }
  void setRawImage(std::shared_ptr<plat::Image> image) { rawImage_ = std::move(image); }
  const std::shared_ptr<plat::Image>& shareImage() const { return shareImage_; }
  bool watermarkEnable() const { return watermarkEnable_; }
  bool watermarkProcessed() const { return watermarkProcessed_; }
  const std::shared_ptr<plat::ImageView>& photoImageView() const { return photoImageView_; }
  const std::shared_ptr<plat::ImageView>& frameImageView() const { return frameImageView_; }
  const std::shared_ptr<VXStarView>& scoreView() const { return scoreView_; }
  std::optional<std::string> lastSavedPhoto() const { return lastSavedPhoto_; }

 private:
  VXCameraResultScreen(VXCameraResultHost& host, plat::RunLoop& loop, Services services, bool watermarkEnable);
  void fadePhotoOut();
  // The slow half of saving: the watermark and the album write.
  void writePhoto();

  VXCameraResultHost& host_;
  plat::RunLoop& loop_;
  Services services_;
  std::shared_ptr<plat::Image> rawImage_, shareImage_;
  bool watermarkEnable_ = true;
  bool watermarkProcessed_ = false;
  std::shared_ptr<plat::ImageView> photoImageView_, frameImageView_;
  std::shared_ptr<VXStarView> scoreView_;
  plat::Point centertop_, centerbottom_;
  std::optional<std::string> lastSavedPhoto_;
};

}  // namespace camera
