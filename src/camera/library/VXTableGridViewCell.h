#pragma once
// A row of the library grid: three thumbnail buttons, 97 points square,
// 103 apart. Main thread.
#include <array>
#include <memory>

#include "platform/ui/TableView.h"

namespace plat {
class PhotoAlbum;
}

namespace camera {

class VXImageButton;

class VXTableGridViewCell : public plat::TableViewCell {
 public:
  VXTableGridViewCell(const std::string& reuseIdentifier, const std::shared_ptr<plat::PhotoAlbum>& album);
  const std::array<std::shared_ptr<VXImageButton>, 3>& buttons() const { return buttons_; }

 private:
  std::array<std::shared_ptr<VXImageButton>, 3> buttons_;
};

}  // namespace camera
