#pragma once
// A control with a background image, an image and a title per state (the
// normal state's value stands in for states without their own); sends
// touch-up-inside and the other control events to its targets.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Image.h"
#include "platform/ui/Control.h"

namespace plat {

class ImageView;
class Label;

enum class ButtonType : int { Custom = 0, System = 1 };

class Button : public Control {
 public:
  explicit Button(const Rect& frame = Rect());
  static std::shared_ptr<Button> withType(ButtonType type);
  ButtonType buttonType() const { return type_; }

  void setBackgroundImage(std::shared_ptr<Image> image, unsigned state);
  std::shared_ptr<Image> backgroundImageForState(unsigned state) const;
  void setImage(std::shared_ptr<Image> image, unsigned state);
  std::shared_ptr<Image> imageForState(unsigned state) const;
  void setTitle(std::optional<std::string> title, unsigned state);
  std::optional<std::string> titleForState(unsigned state) const;
  void setTitleColor(const Color& c, unsigned state);
  Color titleColorForState(unsigned state) const;

  std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }
  std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
  std::optional<std::string> currentTitle() const { return titleForState(state()); }

  // Made on first use and kept above the background.
  const std::shared_ptr<Label>& titleLabel();
  const std::shared_ptr<ImageView>& imageView();


  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;

 protected:
  void stateDidChange() override;

 private:
  template <typename T>
  static std::optional<T> lookup(const std::map<unsigned, T>& m, unsigned state);
  void update();
  ButtonType type_ = ButtonType::Custom;
  std::map<unsigned, std::shared_ptr<Image>> backgrounds_, images_;
  std::map<unsigned, std::optional<std::string>> titles_;
  std::map<unsigned, Color> titleColors_;
  std::shared_ptr<ImageView> backgroundView_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<Label> titleLabel_;
};

}  // namespace plat
