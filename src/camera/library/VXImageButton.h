#pragma once
// One thumbnail of the library grid: a frame image over the album photo's
// reduced copy. Tapping it reads the photo and hands it to the delegate (the
// photo picker), which opens it in the camera screen for editing. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "kit/VXPopupButton.h"

namespace plat {
class ImageView;
class PhotoAlbum;
}  // namespace plat

namespace camera {

class VXImageButtonDelegate;

class VXImageButton : public kit::VXPopupButton {
 public:
  VXImageButton(const plat::Rect& frame, std::shared_ptr<plat::PhotoAlbum> album);

  // Held weakly; told each photo the user taps.
  void setDelegate(std::weak_ptr<VXImageButtonDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::optional<std::string>& imageUrl() const { return imageUrl_; }
  // Loads the thumbnail of a new address; none or empty hides the button.
  void setImageUrl(const std::optional<std::string>& url);
  void getPhotoBackgroundImage();
  void imageItemClick();
  // Made on first use.
  const std::shared_ptr<plat::ImageView>& showImageView();
  bool hasThumbnail() const { return showImageView_ != nullptr && thumbnailLoaded_; }

  int row() const { return row_; }
  void setRow(int row) { row_ = row; }
  int column() const { return column_; }
  void setColumn(int column) { column_ = column; }
  // How many thumbnails this button has loaded (tests check reuse).
  int thumbnailLoads() const { return thumbnailLoads_; }

 private:
  std::shared_ptr<plat::PhotoAlbum> album_;
  std::weak_ptr<VXImageButtonDelegate> delegate_;
  std::optional<std::string> imageUrl_;
  std::shared_ptr<plat::ImageView> showImageView_;
  std::shared_ptr<plat::ImageView> frameView_;
  bool thumbnailLoaded_ = false;
  int thumbnailLoads_ = 0;
  int row_ = 0;
  int column_ = 0;
};

}  // namespace camera
