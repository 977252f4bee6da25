#pragma once
// The 320-point-wide message panel: a stretchable background, a title, an
// optional picture, a word-wrapped message, an optional close button on its
// top-right corner and up to two outlined buttons along the bottom, laid out
// from fixed sizes by `showMessageBox`. Subviews are made on first use by
// their getters. Main thread only.

#include <memory>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/ui/View.h"

namespace plat {
class ImageView;
class Label;
}  // namespace plat

namespace kit {

class VXBorderButton;
class VXZoomButton;

class VXMessageBoxView : public plat::View {
 public:
  static constexpr double kWidth = 320;
  static plat::Color textColor() { return plat::Color::rgb(115, 30, 18); }

  explicit VXMessageBoxView(const plat::Rect& frame = plat::Rect());

  void setTitle(const std::string& title);
  void setMessage(const std::string& message);
  void addCloseButton();
  void setButtonTtitle1(const std::string& title);
  void setButtonTtitle2(const std::string& title);
  // Widens a lone first button to its title.
  void resizeButton1();
  // Lays the box out for its contents.
  void showMessageBox();

  const std::shared_ptr<plat::ImageView>& bgImageView();
  const std::shared_ptr<plat::Label>& titleLable();
  const std::shared_ptr<plat::Label>& messageLabel();
  const std::shared_ptr<plat::ImageView>& imageView();
  void setImageView(std::shared_ptr<plat::ImageView> view) { imageView_ = std::move(view); }
  // The close button and the two buttons exist only once asked for.
  const std::shared_ptr<VXZoomButton>& closeBt() const { return closeBt_; }
  void setCloseBt(std::shared_ptr<VXZoomButton> button) { closeBt_ = std::move(button); }
  const std::shared_ptr<VXBorderButton>& bt1() const { return bt1_; }
  void setBt1(std::shared_ptr<VXBorderButton> button) { bt1_ = std::move(button); }
  const std::shared_ptr<VXBorderButton>& bt2() const { return bt2_; }
  void setBt2(std::shared_ptr<VXBorderButton> button) { bt2_ = std::move(button); }

 private:
  std::shared_ptr<VXBorderButton> makeButton();
  static void setButtonTitle(VXBorderButton& button, const std::string& title);

  std::shared_ptr<plat::ImageView> bgImageView_;
  std::shared_ptr<plat::Label> titleLabel_;
  std::shared_ptr<plat::Label> messageLabel_;
  std::shared_ptr<VXZoomButton> closeBt_;
  std::shared_ptr<VXBorderButton> bt1_, bt2_;
  std::shared_ptr<plat::ImageView> imageView_;
};

}  // namespace kit
