#pragma once
// One thumbnail of the library grid: a frame image over the album photo's
// reduced copy. Tapping it opens the photo in the camera screen for editing
// when the photo picker is the top screen. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "kit/VXPopupButton.h"

namespace plat {
class ImageView;
class PhotoAlbum;
}  // namespace plat

namespace camera {

class VXImageButton : public kit::VXPopupButton {
 public:
  VXImageButton(const plat::Rect& frame, std::shared_ptr<plat::PhotoAlbum> album);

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
  std::optional<std::string> imageUrl_;
  std::shared_ptr<plat::ImageView> showImageView_;
  std::shared_ptr<plat::ImageView> frameView_;
  bool thumbnailLoaded_ = false;
  int thumbnailLoads_ = 0;
  int row_ = 0;
  int column_ = 0;
};

}  // namespace camera
