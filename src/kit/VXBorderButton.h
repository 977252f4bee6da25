#pragma once
// The large button: the common background image "home_btn_bg.png" with an
// outlined title in the display font. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "kit/VXZoomButton.h"

namespace kit {

class OutlineLabel;

class VXBorderButton : public VXZoomButton {
 public:
  explicit VXBorderButton(const plat::Rect& frame = plat::Rect());

  const std::optional<std::string>& title() const { return title_; }
  // Keeps the title and shows it; the outlined label is made on the first call.
  void setTitle(std::optional<std::string> title);
  // The outlined title label; null before the first `setTitle`.
  const std::shared_ptr<OutlineLabel>& titleLabel() const { return titleLabel_; }
  void setTitleLabel(std::shared_ptr<OutlineLabel> label);

  void setFrame(const plat::Rect& frame) override;

 protected:
  plat::View* titleView() override;

 private:
  std::optional<std::string> title_;
  std::shared_ptr<OutlineLabel> titleLabel_;
};

}  // namespace kit
