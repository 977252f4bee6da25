/*
 * Builds the library grid's table. create constructs the grid and starts getAlbumsImgs, which
 * reads the album's photo addresses into photoListArrays_ on the main run loop and then reloads.
 * numberOfRows and cellForRow map row r and column c to address index 3r + c. Each row fills a
 * reused or new three-button cell, and buttons past the end of the list are hidden.
 */
#include "camera/library/VXGridTableView.h"

#include "camera/library/VXImageButton.h"
#include "camera/library/VXTableGridViewCell.h"
#include "camera/detail/CameraText.h"
#include "kit/VXCommonClass.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/store/Bundle.h"

namespace camera {

VXGridTableView::VXGridTableView(const plat::Rect& frame, std::shared_ptr<plat::PhotoAlbum> album)
    : plat::TableView(frame), album_(std::move(album)) {
  setDataSource(this);
  setTableDelegate(this);
  setRowHeight(kRowHeight);
  setBackgroundColor(plat::Color::clear());
}

std::shared_ptr<VXGridTableView> VXGridTableView::create(const plat::Rect& frame,
                                                         std::shared_ptr<plat::PhotoAlbum> album) {
  // The album read starts only after make_shared, because getAlbumsImgs needs weak_from_this,
  // which is empty inside the constructor.
  auto grid = std::make_shared<VXGridTableView>(frame, std::move(album));
  grid->getAlbumsImgs();
  return grid;
}

void VXGridTableView::getAlbumsImgs() {
  std::weak_ptr<plat::View> weak = weak_from_this();
  auto album = album_;
  // The posted task holds the grid weakly; if the grid is gone by the time the task runs, nothing
  // is read.
  plat::RunLoop::main().post([weak, album] {
    auto self = std::static_pointer_cast<VXGridTableView>(weak.lock());
    if (!self) return;
    auto urls = album->photoURLs();
    // A failed read keeps the previous list and shows the alert instead of reloading.
    if (!urls) {
      kit::VXCommonClass::alertWithMessage(
          plat::format(detail::cameraText("Couldn't access picture library. Please go to iOS Settings > Privacy > "
                                          "Photos, to allow %@ to open photos from your library."),
                       detail::bundleName()),
          "");
      return;
    }
    self->photoListArrays_ = *urls;
    self->reloadData();
  });
}

// Rounds up: 7 photos give (7 + 2) / 3 = 3 rows, and the last row holds one photo.
size_t VXGridTableView::numberOfRows(plat::TableView&) { return rowsForCount(photoListArrays_.size()); }

std::shared_ptr<plat::TableViewCell> VXGridTableView::cellForRow(plat::TableView& table, size_t row) {
  auto cell = std::static_pointer_cast<VXTableGridViewCell>(table.dequeueReusableCell("Cell"));
  // Cells come from the reuse queue when one is available. A new cell gets the same album so its
  // buttons can load thumbnails.
  if (!cell) cell = std::make_shared<VXTableGridViewCell>("Cell", album_);
  for (int c = 0; c < 3; ++c) {
    const auto index = static_cast<size_t>(getIndexRow(static_cast<int>(row), c));
    auto& button = cell->buttons()[static_cast<size_t>(c)];
    // Row 2 fills indices 6, 7 and 8. An index past the end of the list passes no address, which
    // hides that button.
    button->setImageUrl(index < photoListArrays_.size() ? std::optional<std::string>(photoListArrays_[index])
                                                        : std::nullopt);
    button->setRow(static_cast<int>(row));
    button->setDelegate(imageButtonDelegate_);
  }
  return cell;
}

}  // namespace camera
