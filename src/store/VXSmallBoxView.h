#pragma once
// The small pack box: the closed box picture laid out at the box's small
// size, bottom-aligned, and the open-box picture over the whole view, shown
// while the pack is open. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "store/VXPackBoxView.h"

namespace store {

class VXSmallBoxView : public VXPackBoxView {
 public:
  explicit VXSmallBoxView(const plat::Rect& frame = plat::Rect());

  // Made on first use over the view's bounds, with the loading picture.
  const std::shared_ptr<VXImageView>& openBoxView();
  const std::shared_ptr<VXImageView>& openBoxViewIfMade() const { return openBoxView_; }
  const std::optional<std::string>& packName() const { return packName_; }
  void setPackName(std::optional<std::string> name) { packName_ = std::move(name); }
  // Lays the closed picture out at `size`, centred and bottom-aligned (the
  // size is not kept).
  void setSmallBoxSize(plat::Size size);

 private:
  std::shared_ptr<VXImageView> openBoxView_;
  std::optional<std::string> packName_;
};

}  // namespace store
