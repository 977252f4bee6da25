#pragma once
// The page-transition overlay: a star-shaped iris over the whole window. A
// star image shrinks and turns while four dark bars close in around it; once
// closed the screens change underneath; then the star grows again and the
// bars park outside the window.
//
// Main thread only. The overlay lives on the key window during a transition.

#include <array>
#include <memory>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/View.h"

namespace plat {
class ImageView;
class ViewController;
}  // namespace plat

namespace kit {

class VXFadeAniView : public plat::View {
 public:
  static constexpr double kStarSize = 230;
  static constexpr double kOpenScale = 8;
  static constexpr double kClosedScale = 120.0 / 230.0;
  static constexpr double kDuration = 0.25;
  static constexpr double kBarLength = 2000;
  static constexpr double kOverlap = 10;
  static constexpr double kParkBeforeClose = 240;
  static constexpr double kParkAfterOpen = 330;
  static plat::Color barColor() { return plat::Color::rgb(14, 40, 69); }

  explicit VXFadeAniView(const plat::Rect& frame);
  ~VXFadeAniView() override;

  // Closes the iris over the current screen, then has the top screen change
  // the stack to `target`.
  void showFadeInAnimation(const std::shared_ptr<plat::ViewController>& target);
  // Opens the iris over `target` (now on top), then has it remove the overlay.
  void showFadeOutAnimation(const std::shared_ptr<plat::ViewController>& target);

  const std::shared_ptr<plat::ImageView>& maskImageView() const { return maskImageView_; }
  // The bars in the order up, down, left, right.
  const std::array<std::shared_ptr<plat::View>, 4>& bars() const { return bars_; }

  // Bar frames (up, down, left, right) parked `park` points in from the
  // window's edges, for a window of `size`.
  static std::array<plat::Rect, 4> parkedBarFrames(plat::Size size, double park);
  // Bar frames closed around the star's frame `star`.
  static std::array<plat::Rect, 4> closedBarFrames(plat::Size size, const plat::Rect& star);

 private:
  void setBarFrames(const std::array<plat::Rect, 4>& frames);
  void setWindowInteraction(bool enabled);

  std::shared_ptr<plat::ImageView> maskImageView_;
  std::array<std::shared_ptr<plat::View>, 4> bars_;
};

}  // namespace kit
