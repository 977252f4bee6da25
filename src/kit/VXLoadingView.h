#pragma once
// The waiting panel: the message-box background stretched around a
// multi-line text. `show` sizes it to the text; the caller places it.
// Main thread only.

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"

namespace plat {
class Label;
}

namespace kit {

class VXLoadingView : public plat::ImageView {
 public:
  explicit VXLoadingView(const plat::Rect& frame);

  const std::string& labelText() const { return labelText_; }
  void setLabelText(const std::string& text);
  // Sizes the panel (320 wide, at least 180 high) and the label to the text.
  void show();

  // Made on first use.
  const std::shared_ptr<plat::Label>& waitingLabel();
  void setWaitingLabel(std::shared_ptr<plat::Label> label) { waitingLabel_ = std::move(label); }

 private:
  std::string labelText_;
  std::shared_ptr<plat::Label> waitingLabel_;
};

}  // namespace kit
