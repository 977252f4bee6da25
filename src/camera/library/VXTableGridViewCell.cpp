/*
 * Builds one grid row: three 97-point buttons at x = 10, 113 and 216, 8 points from the top, each
 * tagged with its column and sharing the cell's album.
 */
#include "camera/library/VXTableGridViewCell.h"

#include "camera/library/VXImageButton.h"

namespace camera {

VXTableGridViewCell::VXTableGridViewCell(const std::string& reuseIdentifier,
                                         const std::shared_ptr<plat::PhotoAlbum>& album)
    : plat::TableViewCell(reuseIdentifier) {
  setBackgroundColor(plat::Color::clear());
  for (int c = 0; c < 3; ++c) {
    auto button = std::make_shared<VXImageButton>(plat::Rect(10 + 103 * c, 8, 97, 97), album);
    button->setColumn(c);
    contentView().addSubview(button);
    buttons_[static_cast<size_t>(c)] = button;
  }
}

}  // namespace camera
