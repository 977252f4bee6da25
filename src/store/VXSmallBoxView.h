#pragma once
// A small pack box: the closed box's picture and, over it while the pack is
// open, the open box's picture; it carries the pack's name. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "store/VXPackBoxView.h"

namespace store {

class VXSmallBoxView : public VXPackBoxView {
 public:
  explicit VXSmallBoxView(const plat::Rect& frame = plat::Rect());

  // Made on first use over the view's bounds, with the open-box placeholder.
  VXImageView& openBoxView();
  bool hasOpenBoxView() const { return openBoxView_ != nullptr; }
  const std::optional<std::string>& packName() const { return packName_; }
  void setPackName(std::optional<std::string> name) { packName_ = std::move(name); }

  // Shows the open box (its picture from `address`) in front of the closed one.
  void showOpenBox(const std::string& address);
  // Shows the closed box again and stops its animations.
  void showClosedBox();
  void stopLoading() override;

 private:
  std::shared_ptr<VXImageView> openBoxView_;
  std::optional<std::string> packName_;
};

}  // namespace store
