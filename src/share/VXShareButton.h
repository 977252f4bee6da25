#pragma once
// One share tile of the panel: the target's picture as a zooming button
// with its caption below. A tap sends the tile's index to the share overlay
// two views up (tile, panel, overlay); in any other place it does nothing.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace kit {
class VXZoomButton;
}
namespace plat {
class Image;
class Label;
}  // namespace plat

namespace share {

class VXShareButton : public plat::View {
 public:
  explicit VXShareButton(const plat::Rect& frame);

  // The caption and the button are made on first use.
  void setTitle(const std::string& title);
  void setImage(std::shared_ptr<plat::Image> image);
  void setShareStyle(int32_t style) { shareStyle_ = style; }
  int32_t shareStyle() const { return shareStyle_; }

  // The button's action.
  void shareToSocial();

  const std::shared_ptr<kit::VXZoomButton>& shareBt() const { return shareBt_; }
  const std::shared_ptr<plat::Label>& titleLabel() const { return titleLabel_; }

 private:
  std::shared_ptr<kit::VXZoomButton> shareBt_;
  std::shared_ptr<plat::Label> titleLabel_;
  int32_t shareStyle_ = 0;
};

}  // namespace share
