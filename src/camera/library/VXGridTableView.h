#pragma once
// The library grid: the album's photos, newest first, three to a row of 105
// points. It is its own data source and delegate. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"

namespace plat {
class PhotoAlbum;
}

namespace camera {

class VXImageButtonDelegate;

class VXGridTableView : public plat::TableView, public plat::TableViewDataSource, public plat::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 105;

  // A grid that starts reading the album at once (`initWithFrame:`).
  static std::shared_ptr<VXGridTableView> create(const plat::Rect& frame, std::shared_ptr<plat::PhotoAlbum> album);
  VXGridTableView(const plat::Rect& frame, std::shared_ptr<plat::PhotoAlbum> album);

  // Reads the album's addresses (on the main loop, as the album answers),
  // then reloads; an album that cannot be read shows the alert.
  void getAlbumsImgs();
  static int getIndexRow(int row, int column) { return row * 3 + column; }
  static size_t rowsForCount(size_t count) { return (count + 2) / 3; }
  const std::vector<std::string>& photoListArrays() const { return photoListArrays_; }
  // Given to every thumbnail button of the grid; held weakly.
  void setImageButtonDelegate(std::weak_ptr<VXImageButtonDelegate> delegate) {
    imageButtonDelegate_ = std::move(delegate);
  }

  size_t numberOfRows(plat::TableView& table) override;
  std::shared_ptr<plat::TableViewCell> cellForRow(plat::TableView& table, size_t row) override;
  double heightForRow(plat::TableView&, size_t) override { return kRowHeight; }
  void didSelectRow(plat::TableView&, size_t) override {}

 private:
  std::shared_ptr<plat::PhotoAlbum> album_;
  std::weak_ptr<VXImageButtonDelegate> imageButtonDelegate_;
  std::vector<std::string> photoListArrays_;
};

}  // namespace camera
